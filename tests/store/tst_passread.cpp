#include "model/DesignFields.h"
#include "store/DesignDatabase.h"
#include "store/PackedRows.h"
#include "store/SqlSupport.h"
#include "store/StarterData.h"
#include "store/StoreError.h"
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
    void valuesAreQtsValues_data();
    void valuesAreQtsValues();
    void serverErrorsAreQtsErrors_data();
    void serverErrorsAreQtsErrors();
    void stoppedReadLeavesTheConnectionAsItWas_data();
    void stoppedReadLeavesTheConnectionAsItWas();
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

bool exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
    return false;
}

// Columns of every type a table made elsewhere may have, and rows at their
// limits: PostgreSQL keeps to a column's type, and each type has its own
// text on the wire.
const QString plainTypes =
    u"\"Flag\" boolean, \"Small\" smallint, \"Big\" bigint, \"Single\" real, "
    u"\"Double\" double precision, \"Exact\" numeric, \"Short\" varchar(12), "
    u"\"Padded\" char(4), \"Raw\" bytea"_s;
const QStringList plainRows{
    u"'High', 2147483647, true, 32767, 9223372036854775807, 3.4028235e38, "
    u"1.7976931348623157e308, 12345678901234567890.123456789, 'Ärger 🛡', 'ab', "
    u"'\\x00ff27'"_s,
    u"'Low', -2147483648, false, -32768, -9223372036854775808, -1.17549435e-38, 5e-324, "
    u"-0.000001, '', '', ''"_s,
    u"'Odd', 0, NULL, 0, 0, 'NaN', '-Infinity', 'NaN', NULL, NULL, NULL"_s,
    u"'Huge', NULL, NULL, NULL, NULL, '-0', '-0', 1e400, NULL, NULL, NULL"_s,
};

bool isIdle(QSqlDatabase db)
{
    // Equal only in the first statement of a transaction: outside one, each
    // statement is its first.
    QSqlQuery query(db);
    return query.exec(u"SELECT now() = statement_timestamp()"_s) && query.next() &&
           query.value(0).toBool();
}

} // namespace

void tst_PassRead::valuesAreQtsValues_data()
{
    QTest::addColumn<QString>("engine");
    // PostgreSQL: columns added to Mechs.
    QTest::addColumn<QString>("moreColumns");
    for (const QString &engine : TestDatabase::engines())
        QTest::newRow(qPrintable(engine)) << engine << QString();
    if (!TestDatabase::engines().contains(u"postgres"_s))
        return;
    QTest::newRow("postgres, every plain type") << u"postgres"_s << plainTypes;
    // Qt's reading of dates and times changes between its versions: a
    // table with one is read through Qt itself.
    QTest::newRow("postgres, and a date") << u"postgres"_s << plainTypes + u", \"Built\" date"_s;
}

void tst_PassRead::valuesAreQtsValues()
{
    QFETCH(QString, engine);
    QFETCH(QString, moreColumns);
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

    int added = 0;
    if (!moreColumns.isEmpty()) {
        QStringList names;
        for (const QString &column : moreColumns.split(u", "_s)) {
            QVERIFY(exec(db, u"ALTER TABLE \"Mechs\" ADD COLUMN "_s + column));
            names.append(column.section(u' ', 0, 0));
        }
        const bool dated = names.last() == u"\"Built\""_s;
        for (const QString &row : plainRows) {
            QVERIFY(exec(
                db, u"INSERT INTO \"Mechs\" (\"Name\", \"MaxTonnage\", %1) VALUES (%2%3)"_s.arg(
                        names.join(u", "), row, dated ? u", '2026-12-25'"_s : QString())));
            ++added;
        }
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
    QCOMPARE(expected.size(), (sqlite ? 12 : 11) + added);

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

    // The workers' rows, read where they lie, their texts borrowing the
    // packed characters, read the same, an empty text apart from a null one
    // included, and each design field reads as the rules read Qt's value:
    // the odd values above (a real, a text or a blob in a number column)
    // take every way through the typed reads.
    row = 0;
    PackedRows packed;
    PassRow design;
    designs.readDesigns({}, packed, [&](PackedRows &read) {
        for (qsizetype at = 0; at < read.size(); ++at, ++row) {
            read.view(at, design);
            for (int i = 0; mismatch.isEmpty() && row < expected.size() && i < columns.size();
                 ++i) {
                const QString &column = columns[i];
                const QVariant &qts = expected[row][i];
                const QVariant value = design.value(column);
                if (!sameValue(value, qts))
                    mismatch = u"packed row %1, %2: %3 where Qt reads %4"_s.arg(row).arg(
                        column, QDebug::toString(value), QDebug::toString(qts));
                if (!findDesignField(column))
                    continue;
                const QString text = design.text(column);
                if (design.integer(column) != fieldToInteger(qts) ||
                    design.logical(column) != fieldToLogical(qts) || text != fieldToText(qts) ||
                    text.isNull() != fieldToText(qts).isNull() ||
                    design.number(column) != fieldToNumber(qts))
                    mismatch = u"packed row %1, %2 reads otherwise than %3"_s.arg(row).arg(
                        column, QDebug::toString(qts));
            }
        }
        read.clear();
    });
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    QCOMPARE(row, expected.size());
}

void tst_PassRead::serverErrorsAreQtsErrors_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("locked");
    QTest::newRow("lock timeout") << u"-c lock_timeout=100"_s << true;
    QTest::newRow("statement timeout") << u"-c statement_timeout=100"_s << false;
}

// The pass waits for a table another session holds, until the server gives
// up: the error is the one Qt's driver would have given, and the connection
// reads again once the table is free.
void tst_PassRead::serverErrorsAreQtsErrors()
{
    QFETCH(QString, options);
    QFETCH(bool, locked);
    if (!TestDatabase::engines().contains(u"postgres"_s))
        QSKIP("needs a PostgreSQL server (KALVORANDB_TEST_PG)");
    const auto database = TestDatabase::create(u"postgres"_s);
    QVERIFY(database);
    QSqlDatabase holder = database->connection();
    initDatabase(holder);
    DatabaseLocation location = database->location();
    location.options.append({u"options"_s, options});
    DesignDatabase designs(u"waiting"_s);
    designs.open(location, DatabaseAccess::ReadOnly, SqliteBusyTimeoutMs,
                 DesignDatabase::OpenFor::Passes);

    QVERIFY(holder.transaction());
    QVERIFY(exec(holder, u"LOCK TABLE \"Mechs\" IN ACCESS EXCLUSIVE MODE"_s));
    QString expected = u"The design is locked by another user; try again"_s;
    if (!locked) {
        QSqlQuery qt(designs.connection());
        QVERIFY(!qt.exec(u"SELECT count(*) FROM \"Mechs\""_s));
        expected = engineMessage(qt.lastError());
    }
    QString message;
    try {
        designs.forEachDesign({}, [](StoredRow &&) {});
    } catch (const DatabaseError &error) {
        message = error.message();
    }
    QCOMPARE(message, expected);
    QVERIFY(holder.rollback());

    int read = 0;
    designs.forEachDesign({}, [&read](StoredRow &&) { ++read; });
    QCOMPARE(read, 10);
    QVERIFY(isIdle(designs.connection()));
}

void tst_PassRead::stoppedReadLeavesTheConnectionAsItWas_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("inTransaction");
    for (const QString &engine : TestDatabase::engines()) {
        QTest::addRow("%s", qPrintable(engine)) << engine << false;
        QTest::addRow("%s, in a transaction", qPrintable(engine)) << engine << true;
    }
}

// The caller's visit throws on the first design, with far more rows still
// to come than the socket holds: the read ends there, a transaction the
// caller had open goes on (a cancelled statement would have aborted it),
// and the next pass reads every design.
void tst_PassRead::stoppedReadLeavesTheConnectionAsItWas()
{
    QFETCH(QString, engine);
    QFETCH(bool, inTransaction);
    const auto database = TestDatabase::create(engine);
    QVERIFY(database);
    QSqlDatabase db = database->connection();
    initDatabase(db);
    QVERIFY(appendDesignCopies(db, 100));
    const int stored = 10 + 10 * 100;

    DesignDatabase designs(u"stopped"_s);
    designs.open(database->location(), DatabaseAccess::ReadOnly, SqliteBusyTimeoutMs,
                 DesignDatabase::OpenFor::Passes);
    QSqlDatabase connection = designs.connection();
    if (inTransaction)
        QVERIFY(connection.transaction());
    struct Stop {};
    bool stopped = false;
    try {
        designs.forEachDesign({}, [](StoredRow &&) { throw Stop(); });
    } catch (const Stop &) {
        stopped = true;
    }
    QVERIFY(stopped);
    if (inTransaction) {
        QVERIFY(exec(connection, u"SELECT count(*) FROM \"Mechs\""_s));
        QVERIFY(connection.commit());
    }
    int read = 0;
    designs.forEachDesign({}, [&read](StoredRow &&) { ++read; });
    QCOMPARE(read, stored);
    if (engine == u"postgres")
        QVERIFY(isIdle(connection));
}

QTEST_GUILESS_MAIN(tst_PassRead)
#include "tst_passread.moc"
