/*
 * Fills an Equipment table with plain SQL and checks what the search, the start-up list, the
 * catalogue and the list model make of it, with naturalLess tested by itself. Each database test
 * fetches its engine, assigns m_database and then calls fill, in that order, because fill works on
 * that database's connection. Searches go through searchFor, and results are mostly compared as
 * lists of Abbrev texts, so both the matches and their order are checked. Tests that need further
 * rows insert them after fill.
 */
#include "store/EquipmentListModel.h"
#include "store/EquipmentTable.h"
#include "store/NaturalOrder.h"
#include "store/StoreError.h"
#include "support/TestDatabases.h"

#include <QAbstractItemModelTester>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The rows hold usable texts; the refusals are SearchText's own test.
SearchText searchFor(const QString &text)
{
    return SearchText::fromInput(text).search.value();
}

} // namespace

// The equipment table is read once into the catalogue behind every look-up by
// Code; the equipment list is the search that re-runs. Both on each engine.
class tst_EquipmentTable : public QObject {
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void naturalOrder_data();
    void naturalOrder();
    void numbersInTheListSortAsNumbers_data() { TestDatabase::addEngineRows(); }
    void numbersInTheListSortAsNumbers();
    void backslashIsPlainOnEachEngine_data();
    void backslashIsPlainOnEachEngine();
    void catalogueLooksUpByCode_data() { TestDatabase::addEngineRows(); }
    void catalogueLooksUpByCode();
    void tableWithoutAColumnFailsClearly_data() { TestDatabase::addEngineRows(); }
    void tableWithoutAColumnFailsClearly();
    void listKeepsTheModelContract_data() { TestDatabase::addEngineRows(); }
    void listKeepsTheModelContract();

private:
    // False, with the failure recorded, when the table cannot be made: the
    // test must stop before a look-up throws, which would end the program.
    [[nodiscard]] bool fill(bool withAllColumns = true);

    // One test object serves all data rows, so each test assigns a new database here before it
    // calls fill. The previous one is destroyed by that assignment, and the last one together with
    // the object.
    std::unique_ptr<TestDatabase> m_database;
};

// Made the way another program might: unquoted names (lower case on
// PostgreSQL), a padded code, rows not in Abbrev order.
bool tst_EquipmentTable::fill(bool withAllColumns)
{
    QSqlQuery query(m_database->connection());
    // Reads the error from the shared query, so it has to be called before that query runs
    // anything else. qFail only records the failure; the false result is what makes the caller's
    // QVERIFY leave the test.
    const auto refused = [&query] {
        QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
        return false;
    };
    QString columns =
        u"Code TEXT PRIMARY KEY, Abbrev TEXT, Name TEXT, Kind TEXT, BeamWeapon INTEGER, "
        "Ammo INTEGER, DamageToTarget INTEGER, HeatToUser INTEGER, Weight REAL, "
        "Crits INTEGER, RangeMin INTEGER, RangeS INTEGER, RangeM INTEGER, "
        "RangeL INTEGER, CV REAL, Cost INTEGER, Era TEXT, Description1 TEXT"_s;
    // Only this column is optional, which gives one test a table that is complete except for a
    // single named column. The rows below never fill it, so they can be inserted either way.
    if (withAllColumns)
        columns += u", Description2 TEXT"_s;
    if (!query.exec(u"CREATE TABLE Equipment (%1)"_s.arg(columns)))
        return refused();
    // Each row is Code, Abbrev, Name, Weight, Kind. The statement wants Kind before Weight, which
    // is why row[4] is bound ahead of row[3]. Columns the statement doesn't name stay NULL, so
    // reading these rows has to cope with NULL numbers and texts.
    const QList<QStringList> rows{
        {u"ZAP"_s, u"Zap Gun"_s, u"Zapper's \"Best\""_s, u"2.5"_s, u"Weapon"_s},
        {u"AMM "_s, u"Ammo 100%"_s, u"Dart ammunition"_s, u"1"_s, u"Ammo"_s},
        {u"LAS"_s, u"Laser_M"_s, u"Medium laser"_s, u"0.3"_s, u"Weapon"_s},
        {u"LASX"_s, u"LaserAM"_s, u"Experimental laser"_s, u"1.25"_s, u"Prototype"_s},
    };
    for (const QStringList &row : rows) {
        if (!query.prepare(u"INSERT INTO Equipment (Code, Abbrev, Name, Kind, Weight, Crits) "
                           "VALUES (?, ?, ?, ?, ?, 2)"_s))
            return refused();
        query.addBindValue(row[0]);
        query.addBindValue(row[1]);
        query.addBindValue(row[2]);
        query.addBindValue(row[4]);
        query.addBindValue(row[3].toDouble());
        if (!query.exec())
            return refused();
    }
    return true;
}

void tst_EquipmentTable::search_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("abbrevs");
    for (const QString &engine : TestDatabase::engines()) {
        // The engine is part of the tag as well as the data, so a failure shows which engine it
        // came from and the tags stay distinct when the cases repeat.
        auto row = [&](const char *tag, const QString &text, const QStringList &abbrevs) {
            QTest::addRow("%s: %s", qPrintable(engine), tag) << engine << text << abbrevs;
        };
        // An empty search keeps the table's own order, not Abbrev order.
        row("empty: table order", QString(),
            {u"Zap Gun"_s, u"Ammo 100%"_s, u"Laser_M"_s, u"LaserAM"_s});
        // The table holds Laser_M before LaserAM, so this result also proves the sorting: A (0x41)
        // comes before the underscore (0x5F).
        row("text: Abbrev order", u"aser"_s, {u"LaserAM"_s, u"Laser_M"_s});
        row("matches Name too", u"Dart"_s, {u"Ammo 100%"_s});
        // Weap occurs only in Kind. LASX is left out because its Kind is Prototype, and the two
        // hits come in Abbrev order although ZAP was stored first.
        row("matches Kind too", u"Weap"_s, {u"Laser_M"_s, u"Zap Gun"_s});
        row("Kind alone", u"totyp"_s, {u"LaserAM"_s});
        row("single quote", u"'s"_s, {u"Zap Gun"_s});
        row("double quote", u"\"Best"_s, {u"Zap Gun"_s});
        // The underscore stands for any one character, so it also matches the A in LaserAM.
        // Treated as plain text, it would find Laser_M alone.
        row("underscore is a wildcard", u"Laser_M"_s, {u"LaserAM"_s, u"Laser_M"_s});
        row("percent is a wildcard", u"100%"_s, {u"Ammo 100%"_s});
        // No row contains this text, so nothing is found. If it became part of the statement
        // instead of a value, OR 1=1 would let every row through.
        row("injection attempt", u"' OR 1=1 --"_s, {});
    }
}

void tst_EquipmentTable::search()
{
    QFETCH(QString, engine);
    QFETCH(QString, text);
    QFETCH(QStringList, abbrevs);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(fill());

    QStringList found;
    for (const EquipmentItem &item :
         EquipmentTable::search(m_database->connection(), searchFor(text)))
        found.append(item.abbrev);
    QCOMPARE(found, abbrevs);

    // The start-up list takes no search text, so checking it in the empty row is enough, once per
    // engine. It is sorted by Abbrev, whereas the empty search above keeps table order.
    if (text.isEmpty()) {
        QStringList startup;
        for (const EquipmentItem &item : EquipmentTable::startupList(m_database->connection()))
            startup.append(item.abbrev);
        QCOMPARE(startup, (QStringList{u"Ammo 100%"_s, u"LaserAM"_s, u"Laser_M"_s, u"Zap Gun"_s}));
    }
}

void tst_EquipmentTable::naturalOrder_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addRow("numbers as numbers") << u"Missile Rack 5"_s << u"Missile Rack 10"_s;
    // Compared as text, 10 would come before 2. The first differing number settles it, so Mk3 and
    // Mk1 are no longer looked at.
    QTest::addRow("number in the middle") << u"Gun/2 Mk3"_s << u"Gun/10 Mk1"_s;
    QTest::addRow("second number decides") << u"Gun/2 Mk3"_s << u"Gun/2 Mk12"_s;
    // Both numbers exceed 18446744073709551615, the largest unsigned 64-bit value, so converting
    // them to integers cannot give the order. Plain text comparison fails too, since 1 sorts
    // before 9; the number with 21 digits has to come after the one with 20.
    QTest::addRow("beyond 64 bits")
        << u"Tag 99999999999999999999"_s << u"Tag 100000000000000000000"_s;
    // Both numbers are 7, yet the texts differ, so one must still come first or their order in a
    // list would not be fixed.
    QTest::addRow("leading zeros: fixed order") << u"Tag 007"_s << u"Tag 7"_s;
    QTest::addRow("letters as the binary collation") << u"LaserAM"_s << u"Laser_M"_s;
    QTest::addRow("upper case first") << u"Zap"_s << u"ammo"_s;
    QTest::addRow("digit before letter") << u"Pod 2"_s << u"Pod A"_s;
    QTest::addRow("prefix first") << u"Rack"_s << u"Rack 5"_s;
    QTest::addRow("empty first") << QString() << u"A"_s;
}

// A strict order: never both ways, never an item before itself.
void tst_EquipmentTable::naturalOrder()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Standard sorting algorithms rely on these properties; a comparison that breaks them gives
    // undefined behaviour.
    QVERIFY(naturalLess(first, second));
    QVERIFY(!naturalLess(second, first));
    QVERIFY(!naturalLess(first, first));
}

// The same order on each engine, whatever its server's collation.
void tst_EquipmentTable::numbersInTheListSortAsNumbers()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(fill());
    QSqlQuery query(m_database->connection());
    // The insertion order differs from both text order and natural order, so neither can pass by
    // accident. These rows follow the four from fill and start at position 4, which the last check
    // picks out with mid(4, 2).
    for (const QString &abbrev : {u"Missile Rack 20"_s, u"Missile Rack 5"_s, u"Missile Rack 15"_s,
                                  u"Missile Rack 10"_s, u"Gun/10"_s, u"Gun/2"_s}) {
        QVERIFY(query.prepare(
            u"INSERT INTO Equipment (Code, Abbrev, Name, Kind) VALUES (?, ?, ?, 'Weapon')"_s));
        query.addBindValue(abbrev);
        query.addBindValue(abbrev);
        query.addBindValue(abbrev);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    const auto abbrevs = [](const QList<EquipmentItem> &items) {
        QStringList list;
        for (const EquipmentItem &item : items)
            list.append(item.abbrev);
        return list;
    };

    // Plain text order would put Gun/10 before Gun/2 and Missile Rack 10 before Missile Rack 5.
    // Rows from fill are mixed in to show that texts without numbers keep their binary order.
    QCOMPARE(abbrevs(EquipmentTable::startupList(m_database->connection())),
             (QStringList{u"Ammo 100%"_s, u"Gun/2"_s, u"Gun/10"_s, u"LaserAM"_s, u"Laser_M"_s,
                          u"Missile Rack 5"_s, u"Missile Rack 10"_s, u"Missile Rack 15"_s,
                          u"Missile Rack 20"_s, u"Zap Gun"_s}));
    QCOMPARE(abbrevs(EquipmentTable::search(m_database->connection(), searchFor(u"Rack"_s))),
             (QStringList{u"Missile Rack 5"_s, u"Missile Rack 10"_s, u"Missile Rack 15"_s,
                          u"Missile Rack 20"_s}));
    // With no search text the list keeps the table's own order.
    QCOMPARE(
        abbrevs(EquipmentTable::search(m_database->connection(), searchFor(QString()))).mid(4, 2),
        (QStringList{u"Missile Rack 20"_s, u"Missile Rack 5"_s}));
}

void tst_EquipmentTable::backslashIsPlainOnEachEngine_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("abbrevs");
    // In the stored text the first has one backslash and the second has two. They are listed in
    // Abbrev order: after the shared start, C (0x43) comes before the backslash (0x5C).
    const QStringList bores{u"Bore\\Cut"_s, u"Bore\\\\Pair"_s};
    for (const QString &engine : TestDatabase::engines()) {
        auto row = [&](const char *tag, const QString &text, const QStringList &abbrevs) {
            QTest::addRow("%s: %s", qPrintable(engine), tag) << engine << text << abbrevs;
        };
        // Read as an escape, the backslash would turn the wildcards after it
        // into plain characters: "\%" would find "Ammo 100%".
        row("backslash", u"\\"_s, bores);
        row("two backslashes", u"\\\\"_s, {u"Bore\\\\Pair"_s});
        // Read as an escape, this would search for eC, which neither row contains.
        row("backslash before a letter", u"e\\C"_s, {u"Bore\\Cut"_s});
        row("backslash, then percent", u"\\%"_s, bores);
        // The backslash matches itself and the underscore any one character after it: C in the
        // first row, the second backslash in the other.
        row("backslash, then underscore", u"\\_"_s, bores);
        // As an escape, the backslash would swallow the wildcard that allows more text to follow,
        // and neither row would be found.
        row("trailing backslash", u"Bore\\"_s, bores);
    }
}

// A search means the same on either engine, whatever the text holds.
void tst_EquipmentTable::backslashIsPlainOnEachEngine()
{
    QFETCH(QString, engine);
    QFETCH(QString, text);
    QFETCH(QStringList, abbrevs);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(fill());
    QSqlQuery query(m_database->connection());
    for (const QString &abbrev : {u"Bore\\Cut"_s, u"Bore\\\\Pair"_s}) {
        QVERIFY(
            query.prepare(u"INSERT INTO Equipment (Code, Abbrev, Name) VALUES (?, ?, 'Bore')"_s));
        // Code is the primary key, and six characters are just enough to keep the two apart: one
        // ends in C, the other in its second backslash. Name holds no backslash and Kind stays
        // NULL, so the matches can come only from Abbrev.
        query.addBindValue(abbrev.left(6));
        query.addBindValue(abbrev);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }

    QStringList found;
    for (const EquipmentItem &item :
         EquipmentTable::search(m_database->connection(), searchFor(text)))
        found.append(item.abbrev);
    QCOMPARE(found, abbrevs);
}

void tst_EquipmentTable::catalogueLooksUpByCode()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(fill());
    EquipmentCatalog catalog;
    EquipmentTable::loadCatalog(m_database->connection(), catalog);

    QCOMPARE(catalog.size(), 4);
    // The 2 is not a row position, since AMM gives 2 as well; it agrees with the Crits value that
    // fill stores in every row. A code that isn't found gives -1.
    QCOMPARE(catalog.FindEquipment(u"LAS"_s), 2);
    QCOMPARE(catalog.EquipmentAbbrev(u"LAS"_s), u"Laser_M"_s);
    QCOMPARE(catalog.EquipmentName(u"ZAP"_s), u"Zapper's \"Best\""_s);
    // REAL has eight bytes on SQLite and four on PostgreSQL, so the value is compared as a float,
    // where both give 0.3f. Dereferencing the result relies on the look-ups above, which leave the
    // test if LAS is missing.
    QCOMPARE(catalog.find(u"LAS"_s)->weight, 0.3f);
    // A padded key still matches the trimmed code a design stores.
    QCOMPARE(catalog.FindEquipment(u"AMM"_s), 2);
    // Codes match exactly.
    QCOMPARE(catalog.FindEquipment(u"las"_s), -1);
    QCOMPARE(catalog.FindEquipment(u"NOPE"_s), -1);
    // An unknown code yields an empty text and no exception. QCOMPARE treats null and empty
    // strings as equal, so this doesn't settle which of them is returned.
    QCOMPARE(catalog.EquipmentAbbrev(u"NOPE"_s), QString());
    QCOMPARE(catalog.EquipmentName(u"NOPE"_s), QString());
}

void tst_EquipmentTable::tableWithoutAColumnFailsClearly()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(fill(false));
    EquipmentCatalog catalog;
    // The missing column must be noticed while loading, not read as an empty description. Reaching
    // the line after loadCatalog is therefore a failure, and the exact message is compared because
    // it has to name both the table and the column.
    try {
        EquipmentTable::loadCatalog(m_database->connection(), catalog);
        QFAIL("a table without Description2 must be refused");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), u"Table Equipment lacks the column Description2"_s);
    }
}

// The list under Qt's model tester through what the window's searches do:
// emptied first, then filled with the next result, which may be empty too.
void tst_EquipmentTable::listKeepsTheModelContract()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(fill());
    EquipmentListModel list;
    // The tester follows the list's signals through every setItems below and reports a broken rule
    // as a failure of this test. It is declared after the list, so it is destroyed first and never
    // outlives the model it watches.
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // The order matters: the third search finds nothing, so the list goes from empty to empty, is
    // cleared once more, and then has to fill again with Dart.
    const QList<std::pair<QString, QStringList>> searches{
        {QString(), {u"Zap Gun"_s, u"Ammo 100%"_s, u"Laser_M"_s, u"LaserAM"_s}},
        {u"aser"_s, {u"LaserAM"_s, u"Laser_M"_s}},
        {u"nothing like it"_s, {}},
        {u"Dart"_s, {u"Ammo 100%"_s}},
    };
    for (const auto &[text, abbrevs] : searches) {
        list.setItems({});
        QCOMPARE(list.rowCount(), 0);
        // The search can throw, and an exception leaving the test function would end the whole
        // run; caught here, it becomes an ordinary failure with the database's message.
        try {
            list.setItems(EquipmentTable::search(m_database->connection(), searchFor(text)));
        } catch (const DatabaseError &error) {
            QFAIL(qPrintable(error.message()));
        }
        QStringList shown;
        // data() without a role asks for the display text, so this compares what a view would
        // show, which is expected to be Abbrev.
        for (int row = 0; row < list.rowCount(); ++row)
            shown.append(list.index(row, 0).data().toString());
        QCOMPARE(shown, abbrevs);
    }
}

QTEST_GUILESS_MAIN(tst_EquipmentTable)
#include "tst_equipmenttable.moc"
