#include "store/Dataset.h"
#include "store/DesignDatabase.h"
#include "store/StarterData.h"
#include "store/StoreError.h"
#include "support/TestDatabases.h"

#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The design table is shared with the simulator and with other designers on a
// server. A second connection plays the other side: it ends the dataset's
// connection on the server and reads back what was stored.
class tst_SharedWrites : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void lostConnectionComesBack_data();
    void lostConnectionComesBack();

private:
    int endOtherConnections();

    std::unique_ptr<TestDatabase> m_database;
};

void tst_SharedWrites::cleanup()
{
    m_database.reset();
}

// Ends every other connection to the test database on the server, and waits
// until they are gone: a backend that lingers would serve the next statement.
int tst_SharedWrites::endOtherConnections()
{
    QSqlQuery query(m_database->connection());
    if (!query.exec(u"SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                    "WHERE datname = current_database() AND pid <> pg_backend_pid()"_s))
        return -1;
    int ended = 0;
    while (query.next())
        ended += query.value(0).toBool() ? 1 : 0;
    return ended;
}

enum class Operation { Post, Refresh, EquipmentSearch };

void tst_SharedWrites::lostConnectionComesBack_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("message");
    if (!TestDatabase::engines().contains(u"postgres"_s)) {
        QTest::newRow("no server") << Operation::Post << QString();
        return;
    }
    const QString lost = u": the connection to the database was lost"_s;
    QTest::newRow("post") << Operation::Post << u"Cannot store the design"_s + lost;
    QTest::newRow("refresh") << Operation::Refresh << u"Cannot read the designs"_s + lost;
    QTest::newRow("equipment search")
        << Operation::EquipmentSearch << u"Cannot search the equipment"_s + lost;
}

// The program's own database object on a server that drops its connection:
// the first try says so in words and keeps the edit, the next connects again.
void tst_SharedWrites::lostConnectionComesBack()
{
    QFETCH(Operation, operation);
    QFETCH(QString, message);
    if (!TestDatabase::engines().contains(u"postgres"_s))
        QSKIP("needs a PostgreSQL server (KALVORANDB_TEST_PG)");
    m_database = TestDatabase::create(u"postgres"_s);
    QVERIFY(m_database);
    {
        QSqlDatabase db = m_database->connection();
        try {
            initDatabase(db);
        } catch (const DatabaseError &error) {
            QFAIL(qPrintable(error.message()));
        }
    }
    DesignDatabase database(u"shared-writes"_s);
    try {
        database.open(m_database->location());
    } catch (const DatabaseError &error) {
        QFAIL(qPrintable(error.message()));
    }
    Dataset &designs = database.designs();
    const QString before = designs.text(u"Name"_s);
    const qint64 key = designs.currentKey().value_or(-1);
    const auto storedName = [&] {
        QSqlQuery query(m_database->connection());
        query.prepare(u"SELECT \"Name\" FROM \"Mechs\" WHERE \"MechID\" = ?"_s);
        query.addBindValue(key);
        return query.exec() && query.next() ? query.value(0).toString() : QString();
    };
    const auto run = [&] {
        switch (operation) {
        case Operation::Post:
            designs.post();
            break;
        case Operation::Refresh:
            designs.refresh();
            break;
        case Operation::EquipmentSearch:
            QVERIFY(!database.searchEquipment(QString()).isEmpty());
            break;
        }
    };
    if (operation == Operation::Post) {
        designs.edit();
        designs.setValue(u"Name"_s, u"Kept Edit"_s);
    }

    QCOMPARE(endOtherConnections(), 1);
    try {
        run();
        QFAIL("the server dropped the connection: the first try must fail");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), message);
    }
    QVERIFY(designs.isOpen());
    if (operation == Operation::Post) {
        QCOMPARE(designs.state(), Dataset::State::Edit);
        QVERIFY(designs.isModified());
        QCOMPARE(designs.text(u"Name"_s), u"Kept Edit"_s);
        QCOMPARE(storedName(), before);
    }

    try {
        run();
    } catch (const DatabaseError &error) {
        QFAIL(qPrintable(u"the second try connects again, but: "_s + error.message()));
    }
    QCOMPARE(designs.state(), Dataset::State::Browse);
    const QString expected = operation == Operation::Post ? u"Kept Edit"_s : before;
    QCOMPARE(designs.text(u"Name"_s), expected);
    QCOMPARE(storedName(), expected);
    // Moving on reads through the statements prepared on the new connection.
    designs.next();
    QVERIFY(designs.text(u"Name"_s) != expected);
}

QTEST_GUILESS_MAIN(tst_SharedWrites)
#include "tst_sharedwrites.moc"
