/*
 * Holds the suggest command to its word: each loadout it prints as JSON is stored as a new design,
 * and check and report must then agree with it. One SQLite file in a temporary folder serves the
 * whole run. initTestCase fills it before the first test, and the loadout test only adds rows
 * under new names, so a lookup by a starter design's name still gives the same row. The other
 * tests look at the text form, the refusals, and a copy of the program that stands without its
 * library.
 */
#include "ProgramRun.h"
#include "model/DesignFields.h"
#include "model/Locations.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StarterData.h"
#include "store/StoreError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The stored design of that name, every design field of it.
QVariantMap storedDesign(const QString &database, const QString &name)
{
    // Declared outside the inner block because that block has to end before removeDatabase: Qt
    // expects no QSqlDatabase or QSqlQuery to use a connection when it is removed. A name with no
    // row, or a query that fails, gives an empty map.
    QVariantMap fields;
    {
        QSqlDatabase db = openSqliteFile(database, database, u"read"_s);
        QSqlQuery query(db);
        query.prepare(u"SELECT * FROM Mechs WHERE Name = ?"_s);
        query.addBindValue(name);
        if (query.exec() && query.next()) {
            const QSqlRecord record = query.record();
            for (const QString &field : designFieldNames())
                fields.insert(field, record.value(field));
        }
    }
    QSqlDatabase::removeDatabase(u"read"_s);
    return fields;
}

// A database error is logged and comes back as false, for the caller's QVERIFY. The connection
// object lives inside the try block, so it is gone on both paths before its name is removed.
bool storeRow(const QString &database, const QVariantMap &row)
{
    bool stored = true;
    try {
        QSqlDatabase db = openSqliteFile(database, database, u"fill"_s);
        TransactionGuard transaction(db);
        insertRow(db, DesignTables::Mechs, row);
        transaction.commit();
    } catch (const DatabaseError &error) {
        qWarning() << error.message();
        stored = false;
    }
    QSqlDatabase::removeDatabase(u"fill"_s);
    return stored;
}

// The design with the loadout's items after the kept ones (or none), under a
// name of its own, as the window stores it once the items are applied.
QVariantMap withLoadout(QVariantMap fields, const QJsonArray &items, bool keep, const QString &name)
{
    // Slots count from 1. With kept items in Weapon1 and Weapon2 the loop stops at 3, slots 3 and
    // up are cleared, and the first suggested item goes into Weapon3. With keep false, slot stays
    // 1 and every slot is cleared.
    int slot = 1;
    if (keep) {
        while (slot <= WeaponSlotCount && !fields.value(weaponField(slot)).toString().isEmpty())
            ++slot;
    }
    // A loadout may have fewer items than the design had; an item left over in a later slot would
    // be stored too and change what check and report say.
    for (int n = slot; n <= WeaponSlotCount; ++n) {
        fields.insert(weaponField(n), QString());
        fields.insert(weaponPosField(n), 0);
    }
    for (const QJsonValue &item : items) {
        fields.insert(weaponField(slot), item[u"code"_s].toString());
        fields.insert(weaponPosField(slot), LocationFromCode(item[u"location"_s].toString()));
        ++slot;
    }
    fields.insert(u"Name"_s, name);
    return fields;
}

} // namespace

// `zentrovar suggest` run as over SSH, and its loadouts stored and run
// through `check` and `report`: what the search promised is what the rules
// give.
class tst_SuggestCommand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyLoadoutPassesCheckAsPromised_data();
    void everyLoadoutPassesCheckAsPromised();
    void theTextNamesTheItemsAndTheProof();
    void refusesBadInputInWords_data();
    void refusesBadInputInWords();
    void namesTheSolversLibraryWhenItIsMissing_data();
    void namesTheSolversLibraryWhenItIsMissing();

private:
    QTemporaryDir m_folder;
    QString m_database;
};

// Qt Test calls this once before the first test. The rows of refusesBadInputInWords ask for the
// two extra designs by name, so the names must match there.
void tst_SuggestCommand::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_database = m_folder.filePath(u"designs.sqlite"_s);
    initDatabase(m_database);
    // Heavier than its tonnage before any item.
    QVariantMap heavy = storedDesign(m_database, u"Harrow"_s);
    heavy.insert(u"Name"_s, u"Overfed Harrow"_s);
    heavy.insert(u"Engine"_s, 300);
    QVERIFY(storeRow(m_database, heavy));
    // No heat sinks: it heats up with no item at all.
    QVariantMap hot = storedDesign(m_database, u"Harrow"_s);
    hot.insert(u"Name"_s, u"Sinkless Harrow"_s);
    hot.insert(u"HS"_s, 0);
    QVERIFY(storeRow(m_database, hot));
}

void tst_SuggestCommand::everyLoadoutPassesCheckAsPromised_data()
{
    QTest::addColumn<QString>("design");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("keep");
    QTest::newRow("light, area") << u"Harrow"_s << QStringList() << false;
    QTest::newRow("medium, per turn, never hot")
        << u"Cinderwake"_s << QStringList{u"--objective"_s, u"turn"_s, u"--max-heat"_s, u"0"_s}
        << false;
    QTest::newRow("assault, band, reserve")
        << u"Dreadhallow"_s
        << QStringList{u"--objective"_s, u"range:5-12"_s, u"--reserve"_s, u"1.5"_s} << false;
    QTest::newRow("medium, kept items")
        << u"Bramblejack"_s << QStringList{u"--keep-items"_s} << true;
}

void tst_SuggestCommand::everyLoadoutPassesCheckAsPromised()
{
    QFETCH(QString, design);
    QFETCH(QStringList, options);
    QFETCH(bool, keep);
    const ProgramRun run =
        runProgram(QStringList{u"suggest"_s, u"--design"_s, design, u"--database"_s, m_database,
                               u"--format"_s, u"json"_s} +
                       options,
                   m_folder.path());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, 0);
    const QJsonArray loadouts = QJsonDocument::fromJson(run.out.toUtf8()).array();
    QVERIFY2(!loadouts.isEmpty() && loadouts.size() <= 5, qPrintable(run.out));

    // Read once, before the loop; withLoadout takes the map by value, so each loadout is laid over
    // the same unchanged design.
    const QVariantMap stored = storedDesign(m_database, design);
    // The largest int lets the first objective through whatever it is. After that the values may
    // stay level but not rise: 30, 30, 27 passes, while 27, 30 fails.
    int previous = std::numeric_limits<int>::max();
    for (qsizetype n = 0; n < loadouts.size(); ++n) {
        const QJsonObject loadout = loadouts[n].toObject();
        QVERIFY(loadout[u"proven"_s].toBool());
        const int objective = loadout[u"objective"_s].toInt();
        QVERIFY(objective > 0 && objective <= previous);
        previous = objective;

        // Numbered from 1, as in "Harrow suggestion 1". With at most five loadouts no such name is
        // the beginning of another, so the search can single out one design, which the size check
        // on the report confirms.
        const QString name = u"%1 suggestion %2"_s.arg(design).arg(n + 1);
        QVERIFY(
            storeRow(m_database, withLoadout(stored, loadout[u"items"_s].toArray(), keep, name)));
        const ProgramRun check = runProgram(
            {u"check"_s, u"--database"_s, m_database, u"--search"_s, name}, m_folder.path());
        QCOMPARE(check.out, QString());
        QCOMPARE(check.exitCode, 0);
        const ProgramRun report = runProgram(
            {u"report"_s, u"--database"_s, m_database, u"--search"_s, name}, m_folder.path());
        QCOMPARE(report.exitCode, 0);
        const QJsonArray designs =
            QJsonDocument::fromJson(report.out.toUtf8()).object()[u"designs"_s].toArray();
        QCOMPARE(designs.size(), 1);
        // Whole objects are compared, so a label that only one side has fails the test just as a
        // different value does.
        QCOMPARE(designs[0][u"labels"_s].toObject(), loadout[u"summary"_s].toObject());
        if (options.contains(u"--max-heat"_s))
            QCOMPARE(loadout[u"summary"_s][u"lblMaxHeatBuildup"_s].toString(), u"0"_s);
        // contains matches a whole list element, so only the row whose objective is "turn" comes
        // here; for it the objective and the damage label must be the same number.
        if (options.contains(u"turn"_s))
            QCOMPARE(loadout[u"summary"_s][u"lblMaxDamage"_s].toString().toInt(), objective);
    }
}

// No --format is given, so this reads the default form, which is text. The look at the first
// weapon slot afterwards shows that suggest only proposes and does not store.
void tst_SuggestCommand::theTextNamesTheItemsAndTheProof()
{
    const ProgramRun run = runProgram({u"suggest"_s, u"--design"_s, u"Harrow"_s, u"--database"_s,
                                       m_database, u"--objective"_s, u"range:3"_s},
                                      m_folder.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(u"Loadout 1: Damage at range 3 "_s), qPrintable(run.out));
    QVERIFY2(run.out.contains(u"proven best"_s), qPrintable(run.out));
    QVERIFY2(run.out.contains(u"Still Available "_s), qPrintable(run.out));
    // The stored design is as it was.
    QCOMPARE(storedDesign(m_database, u"Harrow"_s).value(weaponField(1)).toString(), u"LSR-M"_s);
}

// The exit codes follow one split: 2 when the arguments themselves are wrong, such as range:40 or
// xml, and 1 when they read well but the design or the search gives no loadout.
void tst_SuggestCommand::refusesBadInputInWords_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("words");
    const QStringList harrow{u"--design"_s, u"Harrow"_s};
    QTest::newRow("no design") << QStringList() << 2 << u"needs --design NAME"_s;
    QTest::newRow("unknown design")
        << QStringList{u"--design"_s, u"Nobody"_s} << 1 << u"No design named 'Nobody'"_s;
    QTest::newRow("objective") << harrow + QStringList{u"--objective"_s, u"range:40"_s} << 2
                               << u"--objective value"_s;
    QTest::newRow("negative heat")
        << harrow + QStringList{u"--max-heat"_s, u"-1"_s} << 2 << u"--max-heat value"_s;
    QTest::newRow("reserve") << harrow + QStringList{u"--reserve"_s, u"lots"_s} << 2
                             << u"--reserve value"_s;
    QTest::newRow("time limit") << harrow + QStringList{u"--time-limit"_s, u"0"_s} << 2
                                << u"--time-limit value"_s;
    QTest::newRow("format") << harrow + QStringList{u"--format"_s, u"xml"_s} << 2
                            << u"--format value"_s;
    QTest::newRow("over its weight")
        << QStringList{u"--design"_s, u"Overfed Harrow"_s} << 1 << u"over the tonnage"_s;
    QTest::newRow("kept item not placed")
        << QStringList{u"--design"_s, u"Lanternfall"_s, u"--keep-items"_s} << 1
        << u"is not placed"_s;
    QTest::newRow("heat no loadout meets")
        << QStringList{u"--design"_s, u"Sinkless Harrow"_s, u"--max-heat"_s,
                       u"0"_s,        u"--reserve"_s,       u"15.5"_s}
        << 1 << u"No loadout keeps \"Max. Heat per Turn\" at 0"_s;
}

void tst_SuggestCommand::refusesBadInputInWords()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, words);
    const ProgramRun run = runProgram(
        QStringList{u"suggest"_s, u"--database"_s, m_database} + arguments, m_folder.path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(words), qPrintable(run.err));
    // A refusal leaves standard output empty, so a script reading it does not take part of an
    // answer for a loadout.
    QCOMPARE(run.out, QString());
}

void tst_SuggestCommand::namesTheSolversLibraryWhenItIsMissing_data()
{
    QTest::addColumn<QByteArray>("besideIt");
    QTest::addColumn<QString>("words");
    // Empty bytes mean that no file is put beside the program. The second row puts one there that
    // the loader finds but cannot open as a library.
    QTest::newRow("missing") << QByteArray() << u"it is in neither"_s;
    QTest::newRow("not a library") << QByteArray("no ELF here\n") << u"zentrovar-late.so:"_s;
}

// The solver is in the library the program opens on first use; a copy of
// the program without it beside says so, rather than stopping half-way.
void tst_SuggestCommand::namesTheSolversLibraryWhenItIsMissing()
{
    QFETCH(QByteArray, besideIt);
    QFETCH(QString, words);
    QTemporaryDir alone;
    const QString program = alone.filePath(u"zentrovar"_s);
    QVERIFY(QFile::copy(QStringLiteral(ZENTROVAR_PROGRAM), program));
    if (!besideIt.isEmpty()) {
        // library goes out of scope at the end of this block, which closes the file and writes out
        // its bytes before the program starts.
        QFile library(alone.filePath(u"zentrovar-late.so"_s));
        QVERIFY(library.open(QIODevice::WriteOnly));
        library.write(besideIt);
    }
    const ProgramRun run =
        runIn(m_folder.path(), program,
              {u"suggest"_s, u"--database"_s, m_database, u"--design"_s, u"Harrow"_s});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(u"zentrovar-late.so is missing or broken"_s), qPrintable(run.err));
    QVERIFY2(run.err.contains(alone.path()), qPrintable(run.err));
    QVERIFY2(run.err.contains(words), qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

QTEST_GUILESS_MAIN(tst_SuggestCommand)
#include "tst_suggestcommand.moc"
