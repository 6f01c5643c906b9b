/*
 * Runs designs out of a database table through the design file writer, back through the parser,
 * and in some tests into a second database whose export must match the first byte for byte. The
 * helpers in the unnamed namespace are the steps of that trip: storedRows feeds the writer in
 * exportAll, and storeDesigns puts parsed designs back. Two orders of values meet here: a table
 * row is indexed by the table's own columns, a parsed design by DesignFileColumns, and tableIndex
 * leads from the second to the first. The tests of layout, wording and file size need no database
 * and take their columns from programTable.
 */
#include "model/EquipmentCatalog.h"
#include "store/DesignFile.h"
#include "store/DesignImport.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/TableInfo.h"
#include "support/TestDatabases.h"
#include "support/TravellingDesigns.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

// A design file must bring a design back exactly as it was stored, and a file
// it cannot bring back whole must be refused with words that name the design,
// the field and why, before anything could be stored.
class tst_DesignFile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data suffix first and then runs the test once for each row
    // it added; QFETCH in the test picks up that row's engine.
    void roundTripKeepsEveryValue_data() { TestDatabase::addEngineRows(); }
    void roundTripKeepsEveryValue();
    void crossesEngines();
    void fileLayout();
    void readsWhatAWriterMayAdd();
    void columnsOfAnotherProgramTravel_data() { TestDatabase::addEngineRows(); }
    void columnsOfAnotherProgramTravel();
    void badFiles_data();
    void badFiles();
    void oversizedFileIsRefusedUnread();
    void columnLimitsOfTheEngine_data() { TestDatabase::addEngineRows(); }
    void columnLimitsOfTheEngine();
};

namespace {

// Ends inside the open designs list, so a test appends designs and closes with "]}". It is 53
// bytes long, so whatever follows it directly starts at column 54, which the columns in the
// expected messages build on.
const QByteArray header = R"({"format":"zentrovar-designs","version":1,"designs":[)"_ba;

// Bytes that come as from a pipe: no size until the end, in small reads.
class Pipe : public QIODevice {
public:
    // The members are already set when the body runs, so the device is open and readable from its
    // first byte as soon as it is built.
    explicit Pipe(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    // A sequential QIODevice cannot seek, and its size() tells only what is already buffered, so a
    // reader cannot learn the length beforehand.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // The smallest of what the caller has room for, 4096 bytes and what is left. m_at never
        // passes the end, so n is never negative, and once all is handed out it is 0.
        const qint64 n = std::min<qint64>({maxSize, 4096, m_bytes.size() - m_at});
        std::copy_n(m_bytes.constData() + m_at, n, data);
        m_at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

// Every column of every row, in the table's own column order and key order:
// what an export hands the writer.
QList<QVector<QVariant>> storedRows(const QSqlDatabase &db)
{
    // The columns come from the database itself, so columns a test added with ALTER TABLE are
    // selected too.
    const TableInfo info = TableInfo::resolve(db, DesignTables::Mechs, {});
    QStringList quoted;
    for (const QString &column : info.columns())
        quoted.append(info.quotedColumn(column));
    QSqlQuery query(db);
    QList<QVector<QVariant>> rows;
    // The arg overload with several texts fills all the places in one pass, so a column name that
    // holds "%2" is not taken for a place holder.
    if (!query.exec(u"SELECT %1 FROM %2 ORDER BY %3"_s.arg(quoted.join(u", "_s), info.quotedTable(),
                                                           info.quotedColumn(u"MechID"_s)))) {
        // QFAIL ends in a bare return, which a function with a result cannot hold. qFail marks the
        // test as failed and goes on, so the caller gets an empty list.
        QTest::qFail(qPrintable(engineMessage(query.lastError())), __FILE__, __LINE__);
        return rows;
    }
    while (query.next()) {
        QVector<QVariant> row;
        for (int i = 0; i < quoted.size(); ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    return rows;
}

// The file an export makes of the whole table, without any summary. The writer's columns and the
// rows are taken from the same table, which keeps each value at the tableIndex the writer looks it
// up by.
QByteArray exportAll(const QSqlDatabase &db)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    DesignFileWriter writer(buffer, DesignFileColumns::fromTable(db, DesignTables::Mechs));
    for (const QVector<QVariant> &row : storedRows(db))
        writer.write(row);
    // Has to come before the bytes are used: it writes the end of the file, without which the JSON
    // stays open.
    writer.finish();
    return bytes;
}

// What an import will do with a checked file, at its simplest: each design a
// new row of the columns it gave.
bool storeDesigns(QSqlDatabase &db, const DesignFileColumns &columns,
                  const QVector<ReadDesign> &designs)
{
    // Both present and values are indexed by the columns the file was parsed with, so the caller
    // must pass those or a set in the same order. A field the file left out is not put in the map
    // at all, while one given as null goes in as NULL.
    for (const ReadDesign &design : designs) {
        QVariantMap values;
        for (int i = 0; i < columns.columns().size(); ++i)
            if (design.present.testBit(i))
                values.insert(columns.columns()[i].name, design.values[i]);
        if (!insertTestRow(db, DesignTables::Mechs, values))
            return false;
    }
    return true;
}

// NULL is not the empty text nor 0, which QVariant's == would let pass.
QString describe(const QVariant &value)
{
    // Asked before the type, since a NULL from a query can still carry the type of its column.
    if (value.isNull())
        return u"NULL"_s;
    if (value.typeId() == QMetaType::QString)
        return u"text \"%1\""_s.arg(value.toString());
    // 17 significant digits tell any two different doubles apart: 0.1 becomes 0.10000000000000001,
    // so a value that lost its last bit shows up.
    if (value.typeId() == QMetaType::Double)
        return u"real %1"_s.arg(value.toDouble(), 0, 'g', 17);
    // A logical may come as a bool from one side and as an integer from the other. Both are
    // described alike, so true and 1 are equal here.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? u"number 1"_s : u"number 0"_s;
    return u"number %1"_s.arg(value.toLongLong());
}

} // namespace

void tst_DesignFile::roundTripKeepsEveryValue()
{
    QFETCH(QString, engine);
    const auto source = TestDatabase::create(engine);
    QVERIFY(source);
    QSqlDatabase db = source->connection();
    createSchema(db);
    QVERIFY(addSimulatorColumns(db));
    for (const QVariantMap &design : travellingDesigns())
        QVERIFY(insertTestRow(db, DesignTables::Mechs, design));

    const QByteArray first = exportAll(db);
    QJsonParseError error;
    // Qt's own parser serves as a second opinion that the writer's output is plain JSON. Comparing
    // the error texts instead of the codes makes a failure say what was wrong.
    QJsonDocument::fromJson(first, &error);
    QCOMPARE(error.errorString(), QJsonParseError().errorString());

    const DesignFileColumns columns = DesignFileColumns::fromTable(db, DesignTables::Mechs);
    const QVector<ReadDesign> designs = parseDesignFile(first, columns);
    const QList<QVector<QVariant>> rows = storedRows(db);
    QCOMPARE(designs.size(), rows.size());
    for (qsizetype d = 0; d < designs.size(); ++d) {
        // The file was written from the same columns it is read with, so no field may end up among
        // the unknown ones.
        QVERIFY(designs[d].unknown.isEmpty());
        for (qsizetype c = 0; c < columns.columns().size(); ++c) {
            const DesignColumn &column = columns.columns()[c];
            QVERIFY2(designs[d].present.testBit(c), qPrintable(column.name));
            // The parsed value sits at the column's place in DesignFileColumns, the stored one at
            // its place in the table. The two differ, as the key takes a place in the row but is
            // not among the file's columns. The name in front makes a mismatch say which column it
            // is in.
            QCOMPARE(column.name + u": "_s + describe(designs[d].values[c]),
                     column.name + u": "_s + describe(rows[d][column.tableIndex]));
        }
    }

    // Into a fresh database and out again: not one byte differs.
    const auto target = TestDatabase::create(engine);
    QVERIFY(target);
    QSqlDatabase targetDb = target->connection();
    createSchema(targetDb);
    QVERIFY(addSimulatorColumns(targetDb));
    // The designs were parsed with the source's columns and are stored with the target's. That
    // works because both tables were built by the same two calls and so list their columns in the
    // same order.
    QVERIFY(storeDesigns(targetDb, DesignFileColumns::fromTable(targetDb, DesignTables::Mechs),
                         parseDesignFile(first, columns)));
    // The file carries no keys, so new ones in the target do no harm by their value. Their order
    // does matter: storedRows sorts by MechID, and the designs must come out in the order they
    // went in.
    QCOMPARE(exportAll(targetDb), first);
}

void tst_DesignFile::crossesEngines()
{
    // The engines describe the same columns in their own types (REAL and
    // DOUBLE PRECISION, INTEGER of 64 and of 32 bits): a file from one must
    // store into the other and come back as the same bytes.
    if (!TestDatabase::engines().contains(u"postgres"_s))
        QSKIP("needs the PostgreSQL server (KALVORANDB_TEST_PG)");
    // The first is the source, the other two are the hops: SQLite to PostgreSQL and then to SQLite
    // again.
    std::unique_ptr<TestDatabase> databases[3] = {TestDatabase::create(u"sqlite"_s),
                                                  TestDatabase::create(u"postgres"_s),
                                                  TestDatabase::create(u"sqlite"_s)};
    for (const auto &database : databases) {
        QVERIFY(database);
        QSqlDatabase db = database->connection();
        createSchema(db);
        QVERIFY(addSimulatorColumns(db));
    }
    QSqlDatabase sqlite = databases[0]->connection();
    for (const QVariantMap &design : travellingDesigns())
        QVERIFY(insertTestRow(sqlite, DesignTables::Mechs, design));

    const QByteArray fromSqlite = exportAll(sqlite);
    for (int hop = 1; hop < 3; ++hop) {
        QSqlDatabase db = databases[hop]->connection();
        const DesignFileColumns columns = DesignFileColumns::fromTable(db, DesignTables::Mechs);
        // Both hops read the first export. As the comparison below has already shown the
        // PostgreSQL export to be the same bytes, the second hop amounts to reading that one. The
        // columns are taken anew for each engine, since its types decide what the parser accepts.
        QVERIFY(storeDesigns(db, columns, parseDesignFile(fromSqlite, columns)));
        QCOMPARE(exportAll(db), fromSqlite);
    }
}

void tst_DesignFile::fileLayout()
{
    // One design per line, the program's fields in their own order and then
    // the others by name, the logicals as true/false: the layout the format
    // documents, which diff and a reader's eye rely on.
    const DesignFileColumns columns = DesignFileColumns::programTable();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    DesignFileWriter writer(buffer, columns);
    // Sized by the table's column count, which includes the key. The values not set below stay
    // invalid variants and are written as null, as Era shows.
    QVector<QVariant> row(columns.tableColumnCount());
    row[0] = 7; // the key, which stays behind
    const auto set = [&](const QString &name, const QVariant &value) {
        // Goes from the name to the column and from there to its place in the row; the index that
        // indexOf gives is not a place in the row.
        row[columns.columns()[columns.indexOf(name)].tableIndex] = value;
    };
    set(u"Name"_s, u" Vigil"_s);
    set(u"MaxTonnage"_s, 50);
    set(u"EndoSteel"_s, 1);
    // The second argument is the summary, made of texts for readers. The next call leaves it out,
    // and its line must then have no summary member, not an empty one.
    writer.write(row, {{u"Tonnage"_s, u"50 t"_s}});
    writer.write(row);
    writer.finish();

    const QList<QByteArray> lines = bytes.split('\n');
    QCOMPARE(lines.size(), 5); // header, two designs, the end, nothing after the last newline
    QCOMPARE(lines[0], header);
    QVERIFY2(
        lines[1].startsWith(R"({"Name":" Vigil","Era":null,"MaxTonnage":50,"EndoSteel":true,)"),
        lines[1].constData());
    QVERIFY2(lines[1].endsWith(R"(,"summary":{"Tonnage":"50 t"}},)"), lines[1].constData());
    QVERIFY(!lines[2].contains("summary"));
    QVERIFY(!lines[2].contains("MechID"));
    QCOMPARE(lines[3], "]}"_ba);
    QCOMPARE(writer.count(), 2);
}

void tst_DesignFile::columnsOfAnotherProgramTravel()
{
    // Another program's table may name a column as the readers' summary is
    // named, and store a negative zero, whose sign PostgreSQL keeps.
    QFETCH(QString, engine);
    const auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QSqlDatabase db = database->connection();
    createSchema(db);
    QSqlQuery alter(db);
    // Tilt is quoted because PostgreSQL turns unquoted names into lower case, and the test looks
    // it up as Tilt.
    const QStringList columnsAdded{u"summary TEXT"_s, engine == u"postgres"
                                                          ? u"\"Tilt\" DOUBLE PRECISION"_s
                                                          : u"\"Tilt\" REAL"_s};
    for (const QString &column : columnsAdded)
        QVERIFY2(alter.exec(uR"(ALTER TABLE "Mechs" ADD COLUMN )"_s + column),
                 qPrintable(engineMessage(alter.lastError())));
    // Written as SQL: Qt binds -0.0 as 0.
    QVERIFY2(
        alter.exec(
            uR"(INSERT INTO "Mechs" ("Name", summary, "Tilt") VALUES ('Vigil', 'heavy', %1))"_s.arg(
                engine == u"postgres" ? u"'-0'::float8"_s : u"-0.0"_s)),
        qPrintable(engineMessage(alter.lastError())));

    const DesignFileColumns columns = DesignFileColumns::fromTable(db, DesignTables::Mechs);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    DesignFileWriter writer(buffer, columns);
    const QVector<QVariant> row = storedRows(db).value(0);
    writer.write(row, {{u"Tonnage"_s, u"50 t"_s}});
    writer.finish();
    // A summary is passed in as well, yet the name may appear once only: the table's own column
    // takes it and the readers' summary is dropped.
    QCOMPARE(bytes.count("summary"), 1);

    const QVector<ReadDesign> designs = parseDesignFile(bytes, columns);
    QCOMPARE(designs.size(), 1);
    const int summary = columns.indexOf(u"summary"_s);
    const int tilt = columns.indexOf(u"Tilt"_s);
    QCOMPARE(designs[0].values[summary].toString(), u"heavy"_s);
    const double stored = row[columns.columns()[tilt].tableIndex].toDouble();
    const double read = designs[0].values[tilt].toDouble();
    QCOMPARE(read, 0.0);
    // -0.0 and 0.0 compare as equal, so the line above cannot see a lost sign. The stored value is
    // the measure, since an engine may already have dropped the sign itself.
    QCOMPARE(std::signbit(read), std::signbit(stored));
    if (engine == u"postgres")
        QVERIFY(std::signbit(read));

    // And stored again as it came: the next export is the same file.
    const auto target = TestDatabase::create(engine);
    QVERIFY(target);
    QSqlDatabase targetDb = target->connection();
    createSchema(targetDb);
    QSqlQuery targetAlter(targetDb);
    for (const QString &column : columnsAdded)
        QVERIFY(targetAlter.exec(uR"(ALTER TABLE "Mechs" ADD COLUMN )"_s + column));
    const DesignFileColumns targetColumns =
        DesignFileColumns::fromTable(targetDb, DesignTables::Mechs);
    // This goes through the program's own import, not through storeDesigns. On PostgreSQL the sign
    // of Tilt must survive it, or the bytes compared at the end would differ.
    importDesigns(targetDb, DesignTables::Mechs, parseDesignFile(bytes, targetColumns),
                  targetColumns, {}, {});
    QByteArray again;
    QBuffer againBuffer(&again);
    againBuffer.open(QIODevice::WriteOnly);
    DesignFileWriter againWriter(againBuffer, targetColumns);
    // The same summary is passed as in the first export, so the two files can differ only through
    // what the database gave back.
    againWriter.write(storedRows(targetDb).value(0), {{u"Tonnage"_s, u"50 t"_s}});
    againWriter.finish();
    QCOMPARE(again, bytes);
}

void tst_DesignFile::readsWhatAWriterMayAdd()
{
    const DesignFileColumns columns = DesignFileColumns::programTable();
    const QVector<ReadDesign> designs = parseDesignFile(
        header + R"( {"Name":"","Era":null,"DHS":7,"Quad":true,"SimNote":"x","SimCount":-3,)"
                 R"("SimRate":2.5,"SimFlag":false,"summary":{"Tonnage":"50 t","nested":[1,{}]}},)"
                 R"( {} ]})"_ba,
        columns);
    QCOMPARE(designs.size(), 2);
    const ReadDesign &first = designs[0];
    const auto value = [&](const ReadDesign &design, const QString &name) {
        return describe(design.values[columns.indexOf(name)]);
    };
    QCOMPARE(value(first, u"Name"_s), u"text \"\""_s);
    QCOMPARE(value(first, u"Era"_s), u"NULL"_s);
    QCOMPARE(value(first, u"DHS"_s), u"number 7"_s);
    QCOMPARE(value(first, u"Quad"_s), u"number 1"_s);
    // Era was given as null and MaxTonnage not at all. Both may look empty in values, and only the
    // present bit tells them apart, which decides whether storeDesigns sets the column.
    QVERIFY(first.present.testBit(columns.indexOf(u"Era"_s)));
    QVERIFY(!first.present.testBit(columns.indexOf(u"MaxTonnage"_s)));
    // SimNote, SimCount, SimRate and SimFlag, in the order of the file. The summary is not
    // counted, since it is known as the readers' part and passed over, nested values included.
    QCOMPARE(first.unknown.size(), 4);
    QCOMPARE(first.unknown[0].first, u"SimNote"_s);
    QCOMPARE(describe(first.unknown[0].second), u"text \"x\""_s);
    QCOMPARE(describe(first.unknown[1].second), u"number -3"_s);
    QCOMPARE(describe(first.unknown[2].second), u"real 2.5"_s);
    QCOMPARE(describe(first.unknown[3].second), u"number 0"_s);
    // An empty object is still a design, just one that gives no field.
    QCOMPARE(designs[1].present.count(true), 0);
}

void tst_DesignFile::badFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    const QByteArray good = R"({"Name":"Iron Hull","MaxTonnage":40})"_ba;
    // Puts the design behind two good ones, so the message must count to 3 and cannot simply name
    // the first. The design starts at column 53 + 36 + 1 + 36 + 1 + 1 = 128.
    const auto third = [&](const QByteArray &design) {
        return header + good + ',' + good + ',' + design + "]}";
    };
    const QByteArray whole = third(R"({"Name":"Vigil","MaxTonnage":50})"_ba);

    QTest::newRow("truncated")
        << whole.left(whole.size() - 20)
        << u"the file ends before its JSON does; it may have been cut short"_s;
    QTest::newRow("cut inside a string")
        << whole.left(whole.indexOf("Vigil") + 2)
        << u"the file ends before its JSON does; it may have been cut short"_s;
    QTest::newRow("empty") << QByteArray(" \n") << u"the file is empty"_s;
    QTest::newRow("not an object")
        << "[1,2]"_ba << u"the file is not a design file: it holds no JSON object"_s;
    QTest::newRow("another format")
        << R"({"format":"sheets","version":1,"designs":[]})"_ba
        << u"the file is not a design file: its \"format\" is \"sheets\", not \"zentrovar-designs\""_s;
    QTest::newRow("no format") << R"({"version":1})"_ba
                               << u"the file is not a design file: it names no \"format\""_s;
    // The design in it is wrong too, with a number as its Name. The version must be what is
    // reported, so it has to be judged before any design is.
    QTest::newRow("a later version")
        << R"({"format":"zentrovar-designs","version":2,"designs":[{"Name":7}]})"_ba
        << u"the file is of version 2, and this program reads version 1 only"_s;
    QTest::newRow("version as a text")
        << R"({"format":"zentrovar-designs","version":"1","designs":[]})"_ba
        << u"the file's \"version\" must be a whole number, not \"1\""_s;
    QTest::newRow("designs before the version")
        << R"({"format":"zentrovar-designs","designs":[],"version":1})"_ba
        << u"the file names no \"version\" before its designs"_s;
    // The second version would be refused as a later one if it were taken; the message shows that
    // the repetition is noticed first.
    QTest::newRow("version twice")
        << R"({"format":"zentrovar-designs","version":1,"version":2,"designs":[]})"_ba
        << u"\"version\" appears twice in the file"_s;
    // A name the message is made from must not be taken for a place holder.
    QTest::newRow("member named like a place holder")
        << R"({"format":"zentrovar-designs","version":1,"%2":0,"designs":[]})"_ba
        << u"the file has a member \"%2\", which version 1 does not know"_s;
    // The 39 x fill units 1 to 39, and the escaped surrogate pair takes 40 and 41. A cut after 40
    // units would leave half a character, so the shown text stops at 39.
    QTest::newRow("long text shown cut")
        << header + R"({"Name":"Vigil","MaxTonnage":")" + QByteArray(39, 'x') +
               R"(\ud83d\udee1tail"}]})"
        << u"design 1 \"Vigil\": MaxTonnage must be a whole number, not \""_s + QString(39, u'x') +
               u"\u2026\""_s;
    QTest::newRow("member of no version")
        << R"({"format":"zentrovar-designs","version":1,"extra":0,"designs":[]})"_ba
        << u"the file has a member \"extra\", which version 1 does not know"_s;
    // Taking off the last byte of the header removes the "[", so an object stands where the list
    // should be.
    QTest::newRow("designs not a list")
        << header.left(header.size() - 1) + "{}}"
        << u"the file's \"designs\" must be a list, not an object"_s;
    QTest::newRow("design not an object")
        << third("\"Vigil\"") << u"design 3 must be an object, not \"Vigil\""_s;
    QTest::newRow("text where a number belongs")
        << third(R"({"Name":"Vigil","MaxTonnage":"fifty"})")
        << u"design 3 \"Vigil\": MaxTonnage must be a whole number, not \"fifty\""_s;
    // The name is known from the whole object, wherever it stands in it.
    QTest::newRow("name after the bad field")
        << third(R"({"MaxTonnage":50.5,"Name":"Vigil"})")
        << u"design 3 \"Vigil\": MaxTonnage must be a whole number, not 50.5"_s;
    // 1e1 equals 10, but a whole number must also be written as one. The message repeats the
    // file's own spelling.
    QTest::newRow("exponent") << third(R"({"Name":"Vigil","ArmorH":1e1})")
                              << u"design 3 \"Vigil\": ArmorH must be a whole number, not 1e1"_s;
    // One more than the largest signed 64-bit number. It is refused with the range, neither
    // wrapped round nor rounded to a real.
    QTest::newRow("past 64 bits")
        << third(R"({"Name":"Vigil","Engine":9223372036854775808})")
        << u"design 3 \"Vigil\": Engine must be a whole number from -9223372036854775808 to "
           u"9223372036854775807, not 9223372036854775808"_s;
    QTest::newRow("logical as a text")
        << third(R"({"Name":"Vigil","Quad":"yes"})")
        << u"design 3 \"Vigil\": Quad must be true or false, not \"yes\""_s;
    QTest::newRow("text as a number") << third(R"({"Name":"Vigil","Weapon1":5})")
                                      << u"design 3 \"Vigil\": Weapon1 must be a text, not 5"_s;
    // With a null Name there is nothing to quote, so the message falls back to the design's number
    // alone.
    QTest::newRow("nameless design")
        << third(R"({"Name":null,"Era":false})") << u"design 3: Era must be a text, not false"_s;
    QTest::newRow("list as a value")
        << third(R"({"Name":"Vigil","HS":[10]})")
        << u"design 3 \"Vigil\": HS must be a whole number, not a list"_s;
    // A column the table does not know is normally kept among the unknown ones, but it must still
    // be a value a column could hold.
    QTest::newRow("unknown column holding a list")
        << third(R"({"Name":"Vigil","SimPath":[1,2]})")
        << u"design 3 \"Vigil\": SimPath must be a single value, not a list"_s;
    QTest::newRow("duplicate key") << third(R"({"Name":"Vigil","MaxTonnage":50,"MaxTonnage":55})")
                                   << u"design 3 \"Vigil\": MaxTonnage appears twice"_s;
    // The table finds its columns without regard to case: both would fill one.
    QTest::newRow("duplicate key in another case")
        << third(R"({"Name":"Vigil","maxtonnage":50,"MaxTonnage":55})")
        << u"design 3 \"Vigil\": MaxTonnage appears twice (as maxtonnage and MaxTonnage)"_s;
    // The design opens at column 128, its summary object at 154 and the first Tonnage at 155.
    // Column 169 is the opening quote of the second one.
    QTest::newRow("duplicate key in the summary")
        << third(R"({"Name":"Vigil","summary":{"Tonnage":"1","Tonnage":"2"}})")
        << u"\"Tonnage\" appears twice in one object at line 1, column 169"_s;
    QTest::newRow("summary not an object")
        << third(R"({"Name":"Vigil","summary":"heavy"})")
        << u"design 3 \"Vigil\": summary must be an object, not \"heavy\""_s;
    QTest::newRow("the key") << third(R"({"Name":"Vigil","MechID":3})")
                             << u"design 3 \"Vigil\": MechID is the table's key, which a design "
                                u"file does not carry"_s;
    // The design opens at 54 and "Vigil" ends at 68. The space at 69 is allowed, and the quote at
    // 70 is where a comma was due.
    QTest::newRow("missing comma") << header + R"({"Name":"Vigil" "MaxTonnage":50}]})"
                                   << u"the file is not valid JSON at line 1, column 70: \",\" or "
                                      u"\"}\" expected"_s;
    // Column 65 is the backslash itself, after the quote at 62 and the two letters.
    QTest::newRow("bad escape") << header + R"({"Name":"Vi\gil"}]})"
                                << u"the file is not valid JSON at line 1, column 65: an escape "
                                   u"(\\\", \\\\, \\/, \\b, \\f, \\n, \\r, \\t or \\u) expected"_s;
    QTest::newRow("raw line break in a text")
        << header + "\n{\"Name\":\"Vi\ngil\"}]}"
        << u"the file is not valid JSON at line 2, column 12: a control character escaped expected"_s;
    // 0xC3 opens a sequence of two bytes, and "(" cannot be its second. The column is that of the
    // opening byte.
    QTest::newRow("not UTF-8") << header + "{\"Name\":\"Vi\xC3(gil\"}]}"
                               << u"the file is not UTF-8 text at line 1, column 65"_s;
    // 0xC0 0xAF would spell "/" in two bytes where one is enough, a form UTF-8 forbids.
    QTest::newRow("overlong UTF-8") << header + "{\"Name\":\"\xC0\xAF\"}]}"
                                    << u"the file is not UTF-8 text at line 1, column 63"_s;
    // The whole file has 161 bytes, so the first byte too many stands at column 162.
    QTest::newRow("more after the end")
        << whole + "{}"
        << u"the file is not valid JSON at line 1, column 162: the end of the file expected"_s;
    // The brackets start at column 65, so the error points at the 31st of the 5000. The parser
    // must give up there and not follow the nesting to the end.
    QTest::newRow("nesting without end")
        << header + R"({"summary":)" + QByteArray(5000, '[')
        << u"the file nests lists and objects too deeply at line 1, column 95"_s;

    QByteArray many = header;
    // The loop adds one design more than the limit, and the "{}" after it, needed because of the
    // last comma, adds another: 100,002 in all.
    for (int i = 0; i <= DesignFileMaxDesigns; ++i)
        many += "{},";
    many += "{}]}";
    QTest::newRow("too many designs") << many << u"the file holds more than 100,000 designs"_s;
}

void tst_DesignFile::badFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    try {
        parseDesignFile(file, DesignFileColumns::programTable());
        // QFAIL returns from the test and throws nothing, so the catch below cannot mistake it for
        // the error that is expected.
        QFAIL("the file was taken");
    } catch (const DesignFileError &error) {
        QCOMPARE(error.message(), message);
    }
}

void tst_DesignFile::oversizedFileIsRefusedUnread()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(u"big.json"_s);
    {
        // A valid start and then holes: a reader that read it first would
        // spend its time and memory on 65 MB before saying no.
        QFile file(path);
        // The file is closed at the end of this block, so it has its full size before
        // readDesignFile looks at it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(header);
        QVERIFY(file.resize(65 * 1024 * 1024));
    }
    try {
        readDesignFile(path, DesignFileColumns::programTable());
        QFAIL("the file was taken");
    } catch (const DesignFileError &error) {
        QCOMPARE(error.message(), u"the file is larger than 64 MB"_s);
    }

    // A pipe gives no size: the limit holds there too.
    Pipe pipe(QByteArray(DesignFileMaxBytes + 1, ' '));
    try {
        readDesignFile(pipe, DesignFileColumns::programTable());
        QFAIL("the pipe was taken");
    } catch (const DesignFileError &error) {
        QCOMPARE(error.message(), u"the file is larger than 64 MB"_s);
    }
    // ...and a file that fits comes whole, however small its pieces.
    QByteArray fits = header;
    for (int i = 0; i < 2000; ++i)
        fits += R"({"Name":"Vigil"},)";
    // The last comma needs a design after it, hence 2000 + 1 designs. Together they make about
    // 34,000 bytes, which the pipe hands out in nine reads or more, with cuts in the middle of
    // designs.
    fits += "{}]}";
    Pipe small(fits);
    QCOMPARE(readDesignFile(small, DesignFileColumns::programTable()).size(), 2001);
}

void tst_DesignFile::columnLimitsOfTheEngine()
{
    // PostgreSQL's integer holds 32 bits and varchar(n) n characters, and a
    // value past either is refused, never cut; SQLite keeps 64 bits and any
    // length whatever the declaration says.
    QFETCH(QString, engine);
    const auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QSqlDatabase db = database->connection();
    QSqlQuery query(db);
    // The table is made by hand, not by createSchema, to have a short VARCHAR and a plain INTEGER
    // whose limits are known here.
    QVERIFY2(query.exec(u"CREATE TABLE \"Mechs\" (\"MechID\" INTEGER PRIMARY KEY, \"Name\" "
                        u"VARCHAR(8), \"MaxTonnage\" INTEGER)"_s),
             qPrintable(engineMessage(query.lastError())));
    const DesignFileColumns columns = DesignFileColumns::fromTable(db, DesignTables::Mechs);
    const bool postgres = engine == u"postgres";

    // Gives the message of the refusal, or an empty text when the design is accepted.
    const auto message = [&](const QByteArray &design) {
        try {
            parseDesignFile(header + design + "]}", columns);
        } catch (const DesignFileError &error) {
            return error.message();
        }
        return QString();
    };
    // The pair is one character in two UTF-16 units: with Vigil12 that makes 8 characters but 9
    // units. It fits VARCHAR(8) only if characters are counted. MaxTonnage is the largest 32-bit
    // value and must pass as well.
    QCOMPARE(message(R"({"Name":"\ud83d\udee1Vigil12","MaxTonnage":2147483647})"), QString());
    // The number is the smallest that 32 bits hold and is fine, so the refusal must be about the 9
    // characters of the name.
    QCOMPARE(message(R"({"Name":"Vigil1234","MaxTonnage":-2147483648})"),
             postgres ? u"design 1 \"Vigil1234\": Name is 9 characters long, and its column holds "
                        u"8 at most"_s
                      : QString());
    // One past the largest 32-bit value: the range in the message is that of the column, not the
    // 64-bit one used with programTable.
    QCOMPARE(message(R"({"Name":"Vigil","MaxTonnage":2147483648})"),
             postgres ? u"design 1 \"Vigil\": MaxTonnage must be a whole number from -2147483648 "
                        u"to 2147483647, not 2147483648"_s
                      : QString());
}

// Starts a QCoreApplication without a GUI, which is enough for Qt to load its SQL drivers as
// plugins. The moc file is included below because the Q_OBJECT class is declared in this source
// and not in a header.
QTEST_GUILESS_MAIN(tst_DesignFile)
#include "tst_designfile.moc"
