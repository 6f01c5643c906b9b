/*
 * Pins the texts that single-precision figures get as weights, currency and general numbers, and
 * checks that general text reads back to the same value. The table-driven tests call the free
 * functions, which take a locale on each call. The last test then uses those functions as the
 * reference for NumberFormat, which is built once per locale, and for FigureTexts, which is built
 * on top of a NumberFormat. A change to the free functions therefore has to be matched in both
 * classes.
 */
#include "model/NumberFormat.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {
// German currency text has a no-break space before the euro sign. An ordinary space looks the same
// in an editor but would make the comparison fail.
const QString nbsp = QString(QChar(0x00A0));
}

class TestNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void weight_data();
    void weight();
    void currency_data();
    void currency();
    void general_data();
    void general();
    void generalReadsBackFifteenDigitText();
    void lookedUpFormatsMatchTheLocaleEverywhere();
};

// Weights show two decimals, but no more than seven significant digits are kept, and text switches
// to exponent form once the integer part needs eight. Exact ties go to the even digit, judged on
// the stored float and not on the decimal literal.
void TestNumberFormat::weight_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    QTest::newRow("tie 14.0625 to even") << 14.0625f << u"C"_s << u"14.06"_s;
    // 0.125 and 0.375 are exact in binary, so they are true ties: 0.12 keeps its even 2, while
    // 0.375 moves up to the even 8.
    QTest::newRow("tie 0.125 to even") << 0.125f << u"C"_s << u"0.12"_s;
    QTest::newRow("tie 0.375 to even") << 0.375f << u"C"_s << u"0.38"_s;
    QTest::newRow("tie 22.4375 to even") << 22.4375f << u"C"_s << u"22.44"_s;
    // 0.005 is stored just below the half, so it is not a tie at all.
    QTest::newRow("0.005 below its tie") << 0.005f << u"C"_s << u"0.00"_s;
    // The nearest float to 0.025 is slightly larger than 0.025, so this rounds up where a real tie
    // would have given 0.02.
    QTest::newRow("0.025 above its tie") << 0.025f << u"C"_s << u"0.03"_s;
    QTest::newRow("whole") << 3.0f << u"C"_s << u"3.00"_s;
    QTest::newRow("negative") << -1.25f << u"C"_s << u"-1.25"_s;
    QTest::newRow("negative tie") << -0.125f << u"C"_s << u"-0.12"_s;
    // A value that rounds to nothing must drop its minus sign, so -0.00 never reaches the screen.
    QTest::newRow("rounds to zero without a sign") << -0.001f << u"C"_s << u"0.00"_s;
    QTest::newRow("no thousands separator") << 1234.5f << u"en_US"_s << u"1234.50"_s;
    QTest::newRow("seven significant digits") << 123456.7f << u"C"_s << u"123456.70"_s;
    // Seven digits are used up before the decimal point, so the .5 is rounded away to the even
    // 1234568 and the decimals are filled with zeros.
    QTest::newRow("seventh digit tie") << 1234567.5f << u"C"_s << u"1234568.00"_s;
    QTest::newRow("eight integer digits fall back") << 12345678.0f << u"C"_s << u"1.234568e+07"_s;
    QTest::newRow("German separator") << 14.0625f << u"de_DE"_s << u"14,06"_s;
    QTest::newRow("German negative") << -5.5625f << u"de_DE"_s << u"-5,56"_s;
    QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << u"C"_s << u"inf"_s;
}

void TestNumberFormat::weight()
{
    QFETCH(float, value);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QCOMPARE(formatWeight(value, QLocale(locale)), text);
}

// Currency keeps eight significant digits, one more than weights, and uses the locale's grouping
// and symbol. From nine integer digits on it falls back to exponent form without a symbol.
void TestNumberFormat::currency_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    QTest::newRow("en_US two decimals")
        << float(200.0 * 5000 * 50 / 75) << u"en_US"_s << u"$666,666.69"_s;
    QTest::newRow("de_DE two decimals")
        << float(200.0 * 5000 * 50 / 75) << u"de_DE"_s << u"666.666,69"_s + nbsp + u"€"_s;
    // 1234567.875 has nine significant digits: the ninth prints as 0.
    QTest::newRow("en_US ninth digit") << 1234567.875f << u"en_US"_s << u"$1,234,567.90"_s;
    QTest::newRow("de_DE ninth digit")
        << 1234567.875f << u"de_DE"_s << u"1.234.567,90"_s + nbsp + u"€"_s;
    QTest::newRow("en_US tie at the eighth digit")
        << 1234567.25f << u"en_US"_s << u"$1,234,567.20"_s;
    QTest::newRow("en_US eight integer digits") << 12345679.0f << u"en_US"_s << u"$12,345,679.00"_s;
    QTest::newRow("en_US nine integer digits fall back")
        << 123456792.0f << u"en_US"_s << u"1.2345679E+08"_s;
    QTest::newRow("de_DE nine integer digits fall back")
        << 123456792.0f << u"de_DE"_s << u"1,2345679E+08"_s;
    QTest::newRow("en_US cent tie") << 0.125f << u"en_US"_s << u"$0.12"_s;
    QTest::newRow("de_DE negative") << -4000.0f << u"de_DE"_s << u"-4.000,00"_s + nbsp + u"€"_s;
}

void TestNumberFormat::currency()
{
    QFETCH(float, value);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QCOMPARE(formatCurrency(value, QLocale(locale)), text);
}

// General text is short enough to show 0.3f as 0.3 and not its longer stored expansion, yet it
// must carry enough digits to restore the float.
void TestNumberFormat::general_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    QTest::newRow("0.3") << 0.3f << u"C"_s << u"0.3"_s;
    QTest::newRow("12.3") << 12.3f << u"C"_s << u"12.3"_s;
    QTest::newRow("1") << 1.0f << u"C"_s << u"1"_s;
    QTest::newRow("0.5") << 0.5f << u"C"_s << u"0.5"_s;
    QTest::newRow("negative") << -0.25f << u"C"_s << u"-0.25"_s;
    QTest::newRow("German 0.5") << 0.5f << u"de_DE"_s << u"0,5"_s;
    QTest::newRow("huge") << 1e20f << u"C"_s << u"1e+20"_s;
    QTest::newRow("German huge") << 1.5e20f << u"de_DE"_s << u"1,5E+20"_s;
    // Where a stored 1e308 ends up: the text lies just past the largest float.
    QTest::newRow("largest") << std::numeric_limits<float>::max() << u"C"_s << u"3.4028235e+38"_s;
    QTest::newRow("German most negative")
        << -std::numeric_limits<float>::max() << u"de_DE"_s << u"-3,4028235E+38"_s;
}

void TestNumberFormat::general()
{
    QFETCH(float, value);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    const QLocale l(locale);
    // Each row is used in both directions. For the largest float this means the parser must return
    // that float and not infinity, although the text names a slightly larger number.
    QCOMPARE(formatGeneral(value, l), text);
    // QCOMPARE compares floats with a relative tolerance of about 1 in 100,000, so this is a close
    // match and not a bit-for-bit one.
    QCOMPARE(parseGeneral(text, l), value);
}

void TestNumberFormat::generalReadsBackFifteenDigitText()
{
    // What a 15-digit general format would have written reads as the same value.
    QCOMPARE(parseGeneral(u"0.300000011920929"_s, QLocale::c()), 0.3f);
    QCOMPARE(parseGeneral(u"12.3000001907349"_s, QLocale::c()), 12.3f);
    // Text that is no number reads as 0, not as an error.
    QCOMPARE(parseGeneral(u"not a number"_s, QLocale::c()), 0.0f);
}

void TestNumberFormat::lookedUpFormatsMatchTheLocaleEverywhere()
{
    // Every locale Qt knows, and the system's, with figures of every digit
    // count, both signs, the carries, the exponents and the fall-backs: the
    // notation learnt once must give what asking the locale gives, and so
    // must the texts a pass remembers (FigureTexts), asked twice, weights
    // and costs of the same figure apart, 0 apart from -0.
    const float values[] = {0.0f,         -0.0f,
                            -0.001f,      0.125f,
                            1.0f,         -1.0f,
                            9.995f,       12.5f,
                            -123.45f,     1234.5f,
                            -12345.67f,   123456.7f,
                            1234567.875f, -7654321.0f,
                            12345679.0f,  99999992.0f,
                            -99999992.0f, 123456792.0f,
                            16777216.0f,  0.3f,
                            666666.69f,   std::numeric_limits<float>::infinity(),
                            1e-10f,       -2.5e20f};
    QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // The system locale is added separately because it can carry user settings that differ from
    // the stock locale of the same name.
    locales.append(QLocale::system());
    QStringList wrong;
    for (const QLocale &locale : std::as_const(locales)) {
        const NumberFormat format(locale);
        // Made anew for each locale, so no text can carry over from the previous one, but shared
        // by all values, so that 0 and -0 meet in the same memory.
        FigureTexts remembered(format);
        for (const float value : values) {
            // The first round makes the text and the second asks for the same figure again, so a
            // wrong entry on either path shows up.
            for (int asked = 0; asked < 2; ++asked) {
                if (remembered.weight(value) != formatWeight(value, locale) ||
                    remembered.currency(value) != formatCurrency(value, locale))
                    wrong.append(u"%1 remembered %2: %3 and %4"_s.arg(
                        locale.name(), QString::number(value), remembered.weight(value),
                        remembered.currency(value)));
            }
            if (format.currency(value) != formatCurrency(value, locale))
                wrong.append(u"%1 currency %2: %3 instead of %4"_s.arg(
                    locale.name(), QString::number(value), format.currency(value),
                    formatCurrency(value, locale)));
            if (format.weight(value) != formatWeight(value, locale))
                wrong.append(u"%1 weight %2: %3 instead of %4"_s.arg(
                    locale.name(), QString::number(value), format.weight(value),
                    formatWeight(value, locale)));
            if (format.general(value) != formatGeneral(value, locale))
                wrong.append(u"%1 general %2: %3 instead of %4"_s.arg(
                    locale.name(), QString::number(value), format.general(value),
                    formatGeneral(value, locale)));
        }
    }
    // Mismatches are collected over the whole run and the first five are printed, which shows
    // whether a fault hits one locale or many.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 5).join(u'\n')));
    // Guards against a pass that proves nothing because the locale query returned few or no
    // entries.
    QVERIFY(locales.size() > 300);
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
