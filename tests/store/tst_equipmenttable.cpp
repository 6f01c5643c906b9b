#include "store/EquipmentListModel.h"
#include "store/EquipmentTable.h"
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

    std::unique_ptr<TestDatabase> m_database;
};

// Made the way another program might: unquoted names (lower case on
// PostgreSQL), a padded code, rows not in Abbrev order.
bool tst_EquipmentTable::fill(bool withAllColumns)
{
    QSqlQuery query(m_database->connection());
    const auto refused = [&query] {
        QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
        return false;
    };
    QString columns =
        u"Code TEXT PRIMARY KEY, Abbrev TEXT, Name TEXT, Kind TEXT, BeamWeapon INTEGER, "
        "Ammo INTEGER, DamageToTarget INTEGER, HeatToUser INTEGER, Weight REAL, "
        "Crits INTEGER, RangeMin INTEGER, RangeS INTEGER, RangeM INTEGER, "
        "RangeL INTEGER, CV REAL, Cost INTEGER, Era TEXT, Description1 TEXT"_s;
    if (withAllColumns)
        columns += u", Description2 TEXT"_s;
    if (!query.exec(u"CREATE TABLE Equipment (%1)"_s.arg(columns)))
        return refused();
    const QList<QStringList> rows{
        {u"ZAP"_s, u"Zap Gun"_s, u"Zapper's \"Best\""_s, u"2.5"_s},
        {u"AMM "_s, u"Ammo 100%"_s, u"Dart ammunition"_s, u"1"_s},
        {u"LAS"_s, u"Laser_M"_s, u"Medium laser"_s, u"0.3"_s},
        {u"LASX"_s, u"LaserAM"_s, u"Experimental laser"_s, u"1.25"_s},
    };
    for (const QStringList &row : rows) {
        if (!query.prepare(u"INSERT INTO Equipment (Code, Abbrev, Name, Kind, Weight, Crits) "
                           "VALUES (?, ?, ?, 'Weapon', ?, 2)"_s))
            return refused();
        query.addBindValue(row[0]);
        query.addBindValue(row[1]);
        query.addBindValue(row[2]);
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
        auto row = [&](const char *tag, const QString &text, const QStringList &abbrevs) {
            QTest::addRow("%s: %s", qPrintable(engine), tag) << engine << text << abbrevs;
        };
        // An empty search keeps the table's own order, not Abbrev order.
        row("empty: table order", QString(),
            {u"Zap Gun"_s, u"Ammo 100%"_s, u"Laser_M"_s, u"LaserAM"_s});
        row("text: Abbrev order", u"aser"_s, {u"LaserAM"_s, u"Laser_M"_s});
        row("matches Name too", u"Dart"_s, {u"Ammo 100%"_s});
        row("single quote", u"'s"_s, {u"Zap Gun"_s});
        row("double quote", u"\"Best"_s, {u"Zap Gun"_s});
        row("underscore is a wildcard", u"Laser_M"_s, {u"LaserAM"_s, u"Laser_M"_s});
        row("percent is a wildcard", u"100%"_s, {u"Ammo 100%"_s});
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

    if (text.isEmpty()) {
        QStringList startup;
        for (const EquipmentItem &item : EquipmentTable::startupList(m_database->connection()))
            startup.append(item.abbrev);
        QCOMPARE(startup, (QStringList{u"Ammo 100%"_s, u"LaserAM"_s, u"Laser_M"_s, u"Zap Gun"_s}));
    }
}

void tst_EquipmentTable::backslashIsPlainOnEachEngine_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("abbrevs");
    const QStringList bores{u"Bore\\Cut"_s, u"Bore\\\\Pair"_s};
    for (const QString &engine : TestDatabase::engines()) {
        auto row = [&](const char *tag, const QString &text, const QStringList &abbrevs) {
            QTest::addRow("%s: %s", qPrintable(engine), tag) << engine << text << abbrevs;
        };
        // Read as an escape, the backslash would turn the wildcards after it
        // into plain characters: "\%" would find "Ammo 100%".
        row("backslash", u"\\"_s, bores);
        row("two backslashes", u"\\\\"_s, {u"Bore\\\\Pair"_s});
        row("backslash before a letter", u"e\\C"_s, {u"Bore\\Cut"_s});
        row("backslash, then percent", u"\\%"_s, bores);
        row("backslash, then underscore", u"\\_"_s, bores);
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
    QCOMPARE(catalog.FindEquipment(u"LAS"_s), 2);
    QCOMPARE(catalog.EquipmentAbbrev(u"LAS"_s), u"Laser_M"_s);
    QCOMPARE(catalog.EquipmentName(u"ZAP"_s), u"Zapper's \"Best\""_s);
    QCOMPARE(catalog.find(u"LAS"_s)->weight, 0.3f);
    // A padded key still matches the trimmed code a design stores.
    QCOMPARE(catalog.FindEquipment(u"AMM"_s), 2);
    // Codes match exactly.
    QCOMPARE(catalog.FindEquipment(u"las"_s), -1);
    QCOMPARE(catalog.FindEquipment(u"NOPE"_s), -1);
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
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);

    const QList<std::pair<QString, QStringList>> searches{
        {QString(), {u"Zap Gun"_s, u"Ammo 100%"_s, u"Laser_M"_s, u"LaserAM"_s}},
        {u"aser"_s, {u"LaserAM"_s, u"Laser_M"_s}},
        {u"nothing like it"_s, {}},
        {u"Dart"_s, {u"Ammo 100%"_s}},
    };
    for (const auto &[text, abbrevs] : searches) {
        list.setItems({});
        QCOMPARE(list.rowCount(), 0);
        try {
            list.setItems(EquipmentTable::search(m_database->connection(), searchFor(text)));
        } catch (const DatabaseError &error) {
            QFAIL(qPrintable(error.message()));
        }
        QStringList shown;
        for (int row = 0; row < list.rowCount(); ++row)
            shown.append(list.index(row, 0).data().toString());
        QCOMPARE(shown, abbrevs);
    }
}

QTEST_GUILESS_MAIN(tst_EquipmentTable)
#include "tst_equipmenttable.moc"
