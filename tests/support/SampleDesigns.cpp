/*
 * Fills a database with a fixed set of rows for tests and opens a dataset on them.
 * openSampleDesigns works in strict order, table, rows, dataset, and turns the first failure into
 * a recorded test failure and a false return. storedValue queries the table directly, so a test
 * can compare what was written with what the dataset shows.
 */
#include "support/SampleDesigns.h"

#include "store/Dataset.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

const SampleDesign sampleDesigns[8] = {
    {"Ashwalker", "3025", 20, 1},
    {"Brindle", "IS", 35, 0},
    {"Cobalt Heron", "Clan", 50, QVariant()},
    {"Dunmoor", "Varnholt", 55, 0},
    {"Emberjack", "NewTech", 65, 1},
    {"Fenwight", "IS", 75, 0},
    {"Gallowglass", "3025", 85, 0},
    {"Hollowcrest", "Clan", 100, 1},
};

namespace {

// qFail records the failure but does not leave the calling function, so the false result is what
// lets the caller stop.
bool refused(const QString &what)
{
    QTest::qFail(qPrintable(what), __FILE__, __LINE__);
    return false;
}

} // namespace

bool openSampleDesigns(const QSqlDatabase &db, Dataset &dataset)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("CREATE TABLE Mechs (MechID INTEGER PRIMARY KEY, Name TEXT, "
                                   "Era TEXT, MaxTonnage INTEGER CHECK (MaxTonnage <= 100), "
                                   "MASC INTEGER, TSM INTEGER, Crew INTEGER)")))
        return refused(query.lastError().text());
    try {
        RowInserter insert(db, QStringLiteral("Mechs"),
                           {QStringLiteral("Name"), QStringLiteral("Era"),
                            QStringLiteral("MaxTonnage"), QStringLiteral("MASC"),
                            QStringLiteral("TSM"), QStringLiteral("Crew")});
        for (const SampleDesign &design : sampleDesigns) {
            // An invalid masc, as on Cobalt Heron, is passed as a null of type int, so the column
            // gets NULL.
            insert.insert(
                {design.nameText(), QString::fromLatin1(design.era), design.tons,
                 design.masc.isValid() ? design.masc : QVariant(QMetaType::fromType<int>()), 0, 1});
        }
    } catch (const DatabaseError &error) {
        return refused(error.message());
    }
    try {
        dataset.setTable(db, QStringLiteral("Mechs"));
        dataset.open();
    } catch (const DatabaseError &error) {
        return refused(error.message());
    }
    return true;
}

QVariant storedValue(const QSqlDatabase &db, const QString &field, const QString &name)
{
    QSqlQuery query(db);
    // A column name cannot be bound, so field goes into the text as it is; only name is a bound
    // value.
    query.prepare(QStringLiteral("SELECT %1 FROM Mechs WHERE Name = ?").arg(field));
    query.addBindValue(name);
    // A failed query, for example over an unknown field, gives the same invalid result as a
    // missing design.
    if (!query.exec() || !query.next())
        return QVariant();
    return query.value(0);
}
