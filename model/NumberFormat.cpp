#include "model/NumberFormat.h"

#include "model/RuleMath.h"

#include <QVarLengthArray>
#include <QtGlobal>

#include <bit>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// |value| rounded to `decimals` decimals: units of 10^-decimals.
struct RoundedDecimal {
    bool negative = false;
    quint64 units = 0;
    int decimals = 0;
};

quint64 powerOfTen(int exponent)
{
    quint64 p = 1;
    for (int i = 0; i < exponent; ++i)
        p *= 10;
    return p;
}

int integerDigits(double magnitude)
{
    int digits = 0;
    for (double bound = 1.0; magnitude >= bound && digits < 40; bound *= 10.0)
        ++digits;
    return digits;
}

// Rounds the exact binary value, not a decimal approximation of it, so a tie is
// recognised exactly and goes to the even neighbour. Nothing when the value is
// not finite or has more integer digits than `significantDigits`.
std::optional<RoundedDecimal> roundHalfEven(float value, int significantDigits, int decimals)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const float magnitude = std::fabs(value);
    const int intDigits = integerDigits(magnitude);
    if (intDigits > significantDigits)
        return std::nullopt;

    RoundedDecimal result;
    result.negative = value < 0.0f;
    result.decimals = std::min(decimals, significantDigits - intDigits);
    if (magnitude == 0.0f)
        return result;

    // magnitude = mantissa × 2^exponent with a 24-bit integer mantissa.
    int binaryExponent = 0;
    const float fraction = std::frexp(magnitude, &binaryExponent);
    const quint64 mantissa = quint64(std::ldexp(fraction, 24));
    const int exponent = binaryExponent - 24;
    const quint64 scaled = mantissa * powerOfTen(result.decimals);
    if (exponent >= 0) {
        // An integer below 10^significantDigits, so the shift cannot overflow.
        result.units = scaled << exponent;
        return result;
    }
    const int shift = -exponent;
    if (shift >= 64)
        return result;
    const quint64 quotient = scaled >> shift;
    const quint64 remainder = scaled - (quotient << shift);
    const quint64 half = quint64(1) << (shift - 1);
    const bool up = remainder > half || (remainder == half && quotient % 2 != 0);
    result.units = quotient + (up ? 1 : 0);
    return result;
}

// A figure's text gathered on the stack and made a QString once. A summary
// formats dozens of figures and a load two per item; QString's own appends
// check capacity and sharing again for each of a figure's many small pieces,
// which cost more than the digits.
class FigureText {
public:
    void add(const QString &piece)
    {
        // Most pieces are one digit or separator, or nothing; the inline
        // single append spares the general copy its call.
        if (piece.size() == 1)
            m_chars.append(piece.front().unicode());
        else if (!piece.isEmpty())
            m_chars.append(reinterpret_cast<const char16_t *>(piece.constData()), piece.size());
    }
    void addAscii(const char *from, const char *to)
    {
        for (const char *c = from; c != to; ++c)
            m_chars.append(char16_t(*c));
    }
    void addZeros(qsizetype count)
    {
        for (qsizetype i = 0; i < count; ++i)
            m_chars.append(u'0');
    }
    QString text() const
    {
        return QString(reinterpret_cast<const QChar *>(m_chars.constData()), m_chars.size());
    }

private:
    QVarLengthArray<char16_t, 48> m_chars;
};

QString plainDigits(const RoundedDecimal &rounded, int decimals, const QString &decimalPoint,
                    const QString &negativeSign)
{
    const quint64 scale = powerOfTen(rounded.decimals);
    FigureText text;
    if (rounded.negative && rounded.units != 0)
        text.add(negativeSign);
    char digits[24];
    text.addAscii(digits, std::to_chars(digits, digits + sizeof digits, rounded.units / scale).ptr);
    if (decimals > 0) {
        text.add(decimalPoint);
        // The rounded decimals with their leading zeros, then zeros up to
        // `decimals`.
        char fraction[24];
        quint64 rest = rounded.units % scale;
        for (int i = rounded.decimals - 1; i >= 0; --i) {
            fraction[i] = char('0' + rest % 10);
            rest /= 10;
        }
        text.addAscii(fraction, fraction + rounded.decimals);
        text.addZeros(decimals - rounded.decimals);
    }
    return text.text();
}

// The amount formatCurrency hands to the locale: rounded to eight significant
// digits, far from any tie at two decimals.
double currencyAmount(const RoundedDecimal &rounded)
{
    const double amount = double(rounded.units) / double(powerOfTen(rounded.decimals));
    return rounded.negative && rounded.units != 0 ? -amount : amount;
}

QString currencyByLocale(double amount, const QLocale &locale)
{
    return locale.toCurrencyString(amount, QString(), 2);
}

} // namespace

QString formatFixed(float value, int significantDigits, int decimals, const QLocale &locale)
{
    const auto rounded = roundHalfEven(value, significantDigits, decimals);
    if (!rounded)
        return locale.toString(double(value), 'g', significantDigits);
    return plainDigits(*rounded, decimals, locale.decimalPoint(), locale.negativeSign());
}

QString formatWeight(float value, const QLocale &locale)
{
    return formatFixed(value, 7, 2, locale);
}

QString formatCurrency(float value, const QLocale &locale)
{
    const auto rounded = roundHalfEven(value, 8, 2);
    if (!rounded)
        return locale.toString(double(value), 'g', 8);
    // The rounded amount is far from any tie at two decimals, so the locale's
    // own formatting of the nearest double prints exactly these digits.
    return currencyByLocale(currencyAmount(*rounded), locale);
}

QString formatGeneral(float value, const QLocale &locale)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text;
    for (const char *c = buffer; c != result.ptr; ++c) {
        switch (*c) {
        case '.':
            text += locale.decimalPoint();
            break;
        case '-':
            text += locale.negativeSign();
            break;
        case '+':
            text += locale.positiveSign();
            break;
        case 'e':
            text += locale.exponential();
            break;
        default:
            text += QLatin1Char(*c);
            break;
        }
    }
    return text;
}

float parseGeneral(const QString &text, const QLocale &locale)
{
    // QLocale::toFloat refuses the shortest text of the largest float
    // ("3.4028235e+38" lies just past it), so such a cell would read as 0; read
    // in double, the one rule of toSingle brings it back.
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    return ok ? toSingle(value) : 0.0f;
}

NumberFormat::NumberFormat(const QLocale &locale)
    : m_locale(locale), m_decimalPoint(locale.decimalPoint()),
      m_negativeSign(locale.negativeSign()), m_positiveSign(locale.positiveSign()),
      m_exponential(locale.exponential())
{
    for (int digit = 0; digit < 10; ++digit)
        m_digits[std::size_t(digit)] = locale.toString(digit);
    learnCurrencyShapes();
}

namespace {

// The amount written with `count` integer digits, every digit `digit`: 333.33.
double repeatedDigitAmount(int digit, int count)
{
    double amount = 0.0;
    for (int i = 0; i < count + 2; ++i)
        amount = amount * 10.0 + digit;
    return amount / 100.0;
}

} // namespace

void NumberFormat::learnCurrencyShapes()
{
    // Each shape is read off the locale's text of 1…1.11 by cutting it at its
    // digits, and proved on 2…2.22: a locale whose text were to depend on
    // more than the digit count (or whose symbol held a "1") fails the proof
    // and keeps asking the locale.
    const QString &one = m_digits[1];
    for (int negative = 0; negative < 2; ++negative) {
        for (int count = 1; count <= CurrencyDigits; ++count) {
            const double sign = negative ? -1.0 : 1.0;
            const QString probe = currencyByLocale(sign * repeatedDigitAmount(1, count), m_locale);
            CurrencyShape shape;
            qsizetype from = 0;
            for (qsizetype at = probe.indexOf(one); at >= 0; at = probe.indexOf(one, from)) {
                shape.append(probe.mid(from, at - from));
                from = at + one.size();
            }
            shape.append(probe.mid(from));
            m_currencyShapes[std::size_t(negative)][std::size_t(count - 1)] = shape;

            QString proof;
            for (qsizetype piece = 0; piece < shape.size(); ++piece) {
                if (piece > 0)
                    proof += m_digits[2];
                proof += shape[piece];
            }
            if (shape.size() != count + 3 ||
                proof != currencyByLocale(sign * repeatedDigitAmount(2, count), m_locale))
                m_currencyByLocale = true;
        }
    }
}

QString NumberFormat::fixed(float value, int significantDigits, int decimals) const
{
    const auto rounded = roundHalfEven(value, significantDigits, decimals);
    if (!rounded)
        return m_locale.toString(double(value), 'g', significantDigits);
    return plainDigits(*rounded, decimals, m_decimalPoint, m_negativeSign);
}

QString NumberFormat::currency(float value) const
{
    const auto rounded = roundHalfEven(value, 8, 2);
    if (!rounded)
        return m_locale.toString(double(value), 'g', 8);
    if (m_currencyByLocale)
        return currencyByLocale(currencyAmount(*rounded), m_locale);

    // The digits the locale would print: the integer part, then two decimals.
    const quint64 cents = rounded->units * powerOfTen(2 - rounded->decimals);
    char digits[24];
    const qsizetype count = std::to_chars(digits, digits + sizeof digits, cents / 100).ptr - digits;
    // Rounding can carry into a ninth integer digit (99999999.996).
    if (count > CurrencyDigits)
        return currencyByLocale(currencyAmount(*rounded), m_locale);
    digits[count] = char('0' + cents % 100 / 10);
    digits[count + 1] = char('0' + cents % 10);

    const bool negative = rounded->negative && rounded->units != 0;
    const CurrencyShape &shape = m_currencyShapes[negative ? 1 : 0][std::size_t(count - 1)];
    FigureText text;
    text.add(shape[0]);
    for (qsizetype i = 0; i < count + 2; ++i) {
        text.add(m_digits[std::size_t(digits[i] - '0')]);
        text.add(shape[i + 1]);
    }
    return text.text();
}

QString NumberFormat::general(float value) const
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    FigureText text;
    for (const char *c = buffer; c != result.ptr; ++c) {
        switch (*c) {
        case '.':
            text.add(m_decimalPoint);
            break;
        case '-':
            text.add(m_negativeSign);
            break;
        case '+':
            text.add(m_positiveSign);
            break;
        case 'e':
            text.add(m_exponential);
            break;
        default:
            text.addAscii(c, c + 1);
            break;
        }
    }
    return text.text();
}

QString FigureTexts::remembered(std::unique_ptr<Table> &texts, float value, bool currency)
{
    if (!texts)
        texts = std::make_unique<Table>();
    const quint32 bits = std::bit_cast<quint32>(value);
    Remembered &place = (*texts)[std::size_t(bits * 0x9E3779B1u >> 21) % Places];
    if (!place.filled || place.bits != bits) {
        place.text = currency ? m_format.currency(value) : m_format.weight(value);
        place.bits = bits;
        place.filled = true;
    }
    return place.text;
}
