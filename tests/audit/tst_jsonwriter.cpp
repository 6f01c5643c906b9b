/*
 * Checks a JSON writer byte for byte against the compact output of QJsonDocument. Two helpers turn
 * the same text into a JSON string, one through Qt and one through appendJsonString, and both a
 * table of chosen strings and a loop of random ones go through the pair. The nesting test
 * describes one document twice, as a QJsonObject and as a run of writer calls, so the two
 * descriptions have to change together.
 */
#include "store/JsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

// The report streams its JSON but must keep the bytes QJsonDocument wrote:
// every comparison here is against Qt's own writer.
class TestJsonWriter : public QObject {
    Q_OBJECT

private slots:
    void stringsAreEscapedAsQtEscapesThem_data();
    void stringsAreEscapedAsQtEscapesThem();
    void randomTextMatchesQt();
    void nestingMatchesQt();
};

namespace {

QByteArray qtString(const QString &text)
{
    // Qt writes a lone value only inside a container: cut it out of one.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Drops the array's brackets but keeps the quotes: ["hi"] is 6 bytes, and mid(1, 4) leaves
    // "hi" with its quotes.
    return array.mid(1, array.size() - 2);
}

QByteArray ours(const QString &text)
{
    QByteArray out;
    appendJsonString(out, text);
    return out;
}

} // namespace

void TestJsonWriter::stringsAreEscapedAsQtEscapesThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain") << u"Light Laser"_s;
    QTest::newRow("quote and backslash") << u"say \"hi\" \\ there"_s;
    QTest::newRow("short escapes") << u"\b\f\n\r\t"_s;
    // No escape digits run together, since each backslash ends the one before. 0x7f is not among
    // the characters JSON requires to be escaped, so this row holds the writer to Qt's choice.
    QTest::newRow("other controls") << u"\x01\x1f\x7f"_s;
    QTest::newRow("accents and CJK") << u"Ärger 日本 €"_s;
    QTest::newRow("outside the BMP") << u"\U0001F600 \U00010000"_s;
    // The unit after the high surrogate is no low one, so the x must come out as a character of
    // its own.
    QTest::newRow("lone high surrogate") << QString(QChar(0xD83D)) + u"x"_s;
    QTest::newRow("lone low surrogate at the end") << u"x"_s + QChar(0xDE00);
    // Neither half pairs up in this order, and the high surrogate is the last unit, with nothing
    // after it to look at.
    QTest::newRow("reversed pair") << QString(QChar(0xDE00)) + QChar(0xD83D);
    QTest::newRow("noncharacters") << QString(QChar(0xFFFE)) + QChar(0xFFFF);
}

void TestJsonWriter::stringsAreEscapedAsQtEscapesThem()
{
    QFETCH(QString, text);
    QCOMPARE(ours(text), qtString(text));
}

void TestJsonWriter::randomTextMatchesQt()
{
    // Units drawn mostly from the corners: controls, ASCII, surrogates.
    QRandomGenerator random(7);
    // Includes both sides of the UTF-8 length steps (0x7F/0x80, 0x7FF/0x800) and of the surrogate
    // ranges. The fixed seed above repeats the same texts on each run, so a failure can be
    // reproduced.
    const char16_t corners[] = {0x00,   0x08,   0x1F,   0x20,   0x22,   0x5C,
                                0x7F,   0x80,   0x7FF,  0x800,  0xD7FF, 0xD800,
                                0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
    for (int round = 0; round < 2000; ++round) {
        QString text;
        // Gives 0 to 11 units, so empty texts turn up too.
        const int length = random.bounded(12);
        for (int i = 0; i < length; ++i)
            text +=
                QChar(random.bounded(3) == 0 ? char16_t(random.bounded(0x10000))
                                             : corners[random.bounded(int(std::size(corners)))]);
        QCOMPARE(ours(text), qtString(text));
    }
}

void TestJsonWriter::nestingMatchesQt()
{
    // Objects in arrays in objects, empty ones, numbers, sorted keys; names
    // made once (JsonName) after a member and as the first one.
    const QJsonObject expected{
        {u"a"_s, QJsonArray{}},
        {u"b"_s, QJsonObject{}},
        {u"c"_s,
         QJsonArray{1, -2, 2147483647, QJsonArray{u"x"_s, u"y"_s}, QJsonObject{{u"k"_s, 0}}}},
        {u"d"_s, u"text"_s},
    };
    // Qt writes object keys sorted, so the calls below must name a, b, c, d in that order to give
    // the same bytes.
    QByteArray out;
    JsonWriter json(out);
    json.beginObject();
    json.key(u"a");
    json.beginArray();
    json.endArray();
    json.key(u"b");
    json.beginObject();
    json.endObject();
    // The key c needs a comma before it, while k opens its object and must have none.
    const JsonName c(u"c"), k(u"k");
    json.key(c);
    json.beginArray();
    json.value(1);
    json.value(-2);
    json.value(2147483647);
    json.beginArray();
    json.value(u"x");
    json.value(u"y");
    json.endArray();
    json.beginObject();
    json.key(k);
    json.value(0);
    json.endObject();
    json.endArray();
    json.key(u"d");
    json.value(u"text");
    json.endObject();
    // Nothing is called on the writer after the last endObject, so the whole text must be in out
    // by then.
    QCOMPARE(out, QJsonDocument(expected).toJson(QJsonDocument::Compact));
}

QTEST_GUILESS_MAIN(TestJsonWriter)
#include "tst_jsonwriter.moc"
