#pragma once

#include <QLocale>
#include <QString>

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
