#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

// Weights: fixed point with two decimals, at most 7 significant digits, exact
// ties of the stored value to even (14.0625 shows "14.06"), the locale's decimal
// separator and minus sign, no thousands separators. More than 7 integer digits
// fall back to the locale's general format with 7 significant digits.
QString formatWeight(float value, const QLocale &locale);

// Costs: the locale's currency format with two decimals, the value rounded
// first to at most 8 significant digits (later digits print as 0). More than 8
// integer digits fall back to the locale's general format with 8 significant
// digits, without a currency symbol.
QString formatCurrency(float value, const QLocale &locale);

// The shared core of both: fixed point with exactly `decimals` decimals, at
// most `significantDigits` of them significant.
QString formatFixed(float value, int significantDigits, int decimals, const QLocale &locale);

// The shortest text that reads back as the same single-precision value ("0.3",
// "12.3", "1"), in the locale's notation.
QString formatGeneral(float value, const QLocale &locale);
// The reverse of formatGeneral; malformed text reads as 0.
float parseGeneral(const QString &text, const QLocale &locale);

// The notation of one locale, looked up once. A recalculation formats dozens of
// figures and the report millions; asking the locale for its separators and
// currency pattern each time (the system locale answers through the operating
// system) cost more than the figures themselves. Formats exactly as the free
// functions above, and may be read from several threads at once.
class NumberFormat {
public:
    explicit NumberFormat(const QLocale &locale = QLocale::c());

    const QLocale &locale() const { return m_locale; }
    QString weight(float value) const { return fixed(value, 7, 2); }
    QString currency(float value) const;
    QString fixed(float value, int significantDigits, int decimals) const;
    // What formatGeneral writes.
    QString general(float value) const;
    const QString &decimalPoint() const { return m_decimalPoint; }

private:
    // The locale's currency text for one sign and count of integer digits, as
    // the pieces between its digits: pieces[0] digit pieces[1] digit ... The
    // separators and the symbol depend on nothing else (Qt groups by the count).
    using CurrencyShape = QStringList;
    static constexpr int CurrencyDigits = 8;

    void learnCurrencyShapes();

    QLocale m_locale;
    QString m_decimalPoint;
    QString m_negativeSign;
    QString m_positiveSign;
    QString m_exponential;
    // Indexed [negative][integer digits - 1].
    std::array<std::array<CurrencyShape, CurrencyDigits>, 2> m_currencyShapes;
    std::array<QString, 10> m_digits;
    // When the locale's currency text is not a plain function of its digits
    // (a shape did not reproduce a second probe), every figure asks the locale.
    bool m_currencyByLocale = false;
};

// The weight and cost texts of one notation that one thread has formed, kept
// by the figure's bits. A pass formats about forty such figures per design,
// and most recur from design to design (the parts of one tonnage, armour in
// steps of a sixteenth): a text found again is a copy, not digits worked out
// anew. Not to be shared between threads.
class FigureTexts {
public:
    explicit FigureTexts(const NumberFormat &format) : m_format(format) {}

    const NumberFormat &format() const { return m_format; }
    QString weight(float value) { return remembered(m_weights, value, false); }
    QString currency(float value) { return remembered(m_currencies, value, true); }

private:
    // Each figure has one place, by its bits, and a figure that comes to a
    // taken place takes it over: a small table that stays in the cache and
    // never grows, where a hash of every total a pass met missed the cache
    // more often than formatting anew cost.
    static constexpr std::size_t Places = 2048;
    struct Remembered {
        quint32 bits = 0;
        bool filled = false;
        QString text;
    };
    using Table = std::array<Remembered, Places>;
    QString remembered(std::unique_ptr<Table> &texts, float value, bool currency);

    const NumberFormat &m_format;
    // Made on first use: a loader for one design needs none.
    std::unique_ptr<Table> m_weights;
    std::unique_ptr<Table> m_currencies;
};
