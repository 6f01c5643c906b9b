#include "model/DesignFields.h"
#include "store/DesignDatabase.h"
#include "store/PackedRows.h"
#include "store/StarterData.h"
#include "support/TestDatabases.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <cstring>

using namespace Qt::StringLiterals;

// A pass reads the designs on its own, past Qt's result (SQLite) and packed
// for the workers: a design must read exactly as Qt's driver gives its row,
// or the report and the export would tell a stored value apart from what
// the window shows.
class tst_PassRead : public QObject {
    Q_OBJECT

private slots:
    void valuesAreQtsValues_data() { TestDatabase::addEngineRows(); }
    void valuesAreQtsValues();
};

namespace {

// The same stored value: the type (a NULL's too), a null text apart from an
// empty one, and a real bit for bit.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    if (a.isNull())
        return true;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    if (a.typeId() == QMetaType::QString && a.toString().isNull() != b.toString().isNull())
        return false;
    return a == b;
}

} // namespace

void tst_PassRead::valuesAreQtsValues()
{
    QFETCH(QString, engine);
    const auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QSqlDatabase db = database->connection();
    initDatabase(db);
    const bool sqlite = engine == u"sqlite";
    QVERIFY(insertTestRow(db, u"Mechs"_s,
                          {{Field::Name, u""_s},
                           {Field::Era, QVariant(QMetaType::fromType<QString>())},
                           {Field::MaxTonnage, QVariant(QMetaType::fromType<int>())},
                           {u"Weapon1"_s, u"Stern \U0001F6E1 Ä"_s}}));
    // SQLite keeps what it is given whatever the column's type: a real, a
    // text and a blob in number columns, a number in a text column.
    if (sqlite) {
        QSqlQuery sql(db);
        QVERIFY2(sql.exec(u"INSERT INTO Mechs (Name, MaxTonnage, Walking, HS, Weapon2, Era) "
                          u"VALUES ('Odd', 42.75, 'fast', x'00ff10', 7, -0.0)"_s),
                 qPrintable(sql.lastError().text()));
    }

    QList<QVector<QVariant>> expected;
    QSqlQuery read(db);
    read.setForwardOnly(true);
    QVERIFY(read.exec(u"SELECT * FROM \"Mechs\" ORDER BY \"MechID\""_s));
    QStringList columns;
    for (int i = 0; i < read.record().count(); ++i)
        columns.append(read.record().fieldName(i));
    while (read.next()) {
        QVector<QVariant> row;
        for (int i = 0; i < columns.size(); ++i)
            row.append(read.value(i));
        expected.append(row);
    }
    read.finish();
    QCOMPARE(expected.size(), sqlite ? 12 : 11);

    DesignDatabase designs(u"passread"_s);
    designs.open(database->location(), DatabaseAccess::ReadOnly, SqliteBusyTimeoutMs,
                 DesignDatabase::OpenFor::Passes);
    qsizetype row = 0;
    QString mismatch;
    designs.forEachDesign({}, [&](StoredRow &&design) {
        for (int i = 0; mismatch.isEmpty() && row < expected.size() && i < columns.size(); ++i) {
            const QVariant value = design.value(columns[i]);
            if (!sameValue(value, expected[row][i]))
                mismatch = u"row %1, %2: %3 where Qt reads %4"_s.arg(row).arg(
                    columns[i], QDebug::toString(value), QDebug::toString(expected[row][i]));
        }
        ++row;
    });
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(row, expected.size());

    // The workers' rows, whose texts borrow the packed characters, read the
    // same, an empty text apart from a null one included.
    row = 0;
    PackedRows packed;
    designs.readDesigns({}, packed, [&](PackedRows &read) {
        for (qsizetype at = 0; at < read.size(); ++at, ++row) {
            const StoredRow design = read.row(at, PackedRows::Texts::Borrowed);
            for (int i = 0; mismatch.isEmpty() && row < expected.size() && i < columns.size();
                 ++i) {
                const QVariant value = design.value(columns[i]);
                if (!sameValue(value, expected[row][i]))
                    mismatch = u"borrowed row %1, %2: %3 where Qt reads %4"_s.arg(row).arg(
                        columns[i], QDebug::toString(value), QDebug::toString(expected[row][i]));
            }
        }
        read.clear();
    });
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(row, expected.size());
}

QTEST_GUILESS_MAIN(tst_PassRead)
#include "tst_passread.moc"
