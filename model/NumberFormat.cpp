#include "model/NumberFormat.h"

#include "model/RuleMath.h"

#include <QtGlobal>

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

QString plainDigits(const RoundedDecimal &rounded, int decimals, const QLocale &locale)
{
    const quint64 scale = powerOfTen(rounded.decimals);
    QString text;
    if (rounded.negative && rounded.units != 0)
        text += locale.negativeSign();
    text += QString::number(rounded.units / scale);
    if (decimals > 0) {
        QString fraction = QString::number(rounded.units % scale);
        if (rounded.decimals > 0)
            fraction = fraction.rightJustified(rounded.decimals, u'0');
        else
            fraction.clear();
        text += locale.decimalPoint();
        text += fraction.leftJustified(decimals, u'0');
    }
    return text;
}

} // namespace

QString formatFixed(float value, int significantDigits, int decimals, const QLocale &locale)
{
    const auto rounded = roundHalfEven(value, significantDigits, decimals);
    if (!rounded)
        return locale.toString(double(value), 'g', significantDigits);
    return plainDigits(*rounded, decimals, locale);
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
    double amount = double(rounded->units) / double(powerOfTen(rounded->decimals));
    if (rounded->negative && rounded->units != 0)
        amount = -amount;
    return locale.toCurrencyString(amount, QString(), 2);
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
