#include "audit/DesignPass.h"
#include "audit/DesignSelection.h"
#include "model/DesignFields.h"
#include "store/DesignDatabase.h"
#include "store/StarterData.h"
#include "support/TestDatabases.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

// The machinery the report and the check share, on its own: results in key
// order whatever the workers do, each worker's tools used by one thread at a
// time, and a failure anywhere ending the pass instead of hanging it.
class tst_DesignPass : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void resultsComeInKeyOrder_data();
    void resultsComeInKeyOrder();
    void failureEndsThePass_data();
    void failureEndsThePass();

private:
    std::unique_ptr<TestDatabase> m_database;
};

namespace {

// Copies of the starter designs walking at speeds of their own, some too fast
// for any reactor, so that the rules take some and leave others.
constexpr int Copies = 500;

bool fillWithCopies(QSqlDatabase db)
{
    return appendDesignCopies(db, Copies, {{Field::Walking, u"1 + n % 12"_s}});
}

QList<qint64> selectedKeys(DesignDatabase &designs, const DesignSelection &selection)
{
    QList<qint64> keys;
    forEachSelectedDesign(designs, selection, [&](StoredRow &&row) { keys.append(row.key()); });
    return keys;
}

using Choice = DesignFilter::Choice;

} // namespace

void tst_DesignPass::init()
{
    m_database = TestDatabase::create(u"sqlite"_s);
    QVERIFY(m_database);
    QSqlDatabase db = m_database->connection();
    initDatabase(db);
    QVERIFY(fillWithCopies(m_database->connection()));
}

void tst_DesignPass::cleanup()
{
    m_database.reset();
}

void tst_DesignPass::resultsComeInKeyOrder_data()
{
    QTest::addColumn<int>("workers");
    QTest::addColumn<Choice>("obeysRules");
    QTest::newRow("one worker") << 1 << Choice::Any;
    QTest::newRow("three workers") << 3 << Choice::Any;
    QTest::newRow("eight workers") << 8 << Choice::Any;
    // The rules are asked on the workers too: the same designs must pass.
    QTest::newRow("eight workers, designs that obey") << 8 << Choice::Yes;
    QTest::newRow("three workers, designs that do not") << 3 << Choice::No;
}

// Some designs take far longer than others, so later rows are done before
// earlier ones, and batches finish out of turn.
void tst_DesignPass::resultsComeInKeyOrder()
{
    QFETCH(int, workers);
    QFETCH(Choice, obeysRules);
    DesignDatabase designs(u"pass"_s);
    designs.open(m_database->location(), DatabaseAccess::ReadOnly, SqliteBusyTimeoutMs,
                 DesignDatabase::OpenFor::Passes);
    DesignSelection selection;
    selection.obeysRules = obeysRules;
    const QList<qint64> expected = selectedKeys(designs, selection);
    // More batches than are ever in flight, and the rules leave some out.
    QVERIFY2(expected.size() >
                 DesignDatabase::PassBatchRows * qsizetype(DesignPassBatchesInFlight + 1),
             qPrintable(QString::number(expected.size())));
    if (obeysRules != Choice::Any)
        QVERIFY(expected.size() < 10 * (Copies + 1));
    QCOMPARE(designs.designs().isOpen(), false);

    std::vector<std::atomic<int>> busy(static_cast<std::size_t>(workers));
    std::atomic<bool> overlapped = false;
    std::atomic<bool> strayWorker = false;
    QList<qint64> delivered;
    runDesignPass<qint64>(
        designs, selection, std::size_t(workers),
        [&](std::size_t worker, const PassRow &row) {
            if (worker >= busy.size()) {
                strayWorker = true;
                return row.key();
            }
            if (busy[worker]++ != 0)
                overlapped = true;
            if (row.key() % 7 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            --busy[worker];
            return row.key();
        },
        [&](std::vector<qint64> &keys) {
            delivered.append(QList<qint64>(keys.begin(), keys.end()));
        });
    QVERIFY(!strayWorker);
    QVERIFY(!overlapped);
    QCOMPARE(delivered, expected);
}

void tst_DesignPass::failureEndsThePass_data()
{
    QTest::addColumn<bool>("inCompute");
    QTest::addColumn<int>("workers");
    QTest::newRow("a design fails, one worker") << true << 1;
    QTest::newRow("a design fails, eight workers") << true << 8;
    QTest::newRow("a delivery fails") << false << 4;
}

// The failure reaches the caller once every worker has stopped, and nothing
// at or after the failed design is delivered.
void tst_DesignPass::failureEndsThePass()
{
    QFETCH(bool, inCompute);
    QFETCH(int, workers);
    DesignDatabase designs(u"pass"_s);
    designs.open(m_database->location(), DatabaseAccess::ReadOnly, SqliteBusyTimeoutMs,
                 DesignDatabase::OpenFor::Passes);
    const QList<qint64> keys = selectedKeys(designs, {});
    const qint64 failing = keys.at(700);
    QList<qint64> delivered;
    std::atomic<int> computing = 0;
    try {
        runDesignPass<qint64>(
            designs, {}, std::size_t(workers),
            [&](std::size_t, const PassRow &row) {
                ++computing;
                if (inCompute && row.key() == failing) {
                    --computing;
                    throw std::runtime_error("this design fails");
                }
                --computing;
                return row.key();
            },
            [&](std::vector<qint64> &batch) {
                if (!inCompute && delivered.size() >= 512)
                    throw std::runtime_error("this delivery fails");
                delivered.append(QList<qint64>(batch.begin(), batch.end()));
            });
        QFAIL("the pass went on past its failure");
    } catch (const std::runtime_error &error) {
        QCOMPARE(QString::fromLatin1(error.what()),
                 inCompute ? u"this design fails"_s : u"this delivery fails"_s);
    }
    QCOMPARE(computing.load(), 0);
    QCOMPARE(delivered, keys.mid(0, delivered.size()));
    QVERIFY(delivered.size() <= 700);
}

QTEST_GUILESS_MAIN(tst_DesignPass)
#include "tst_designpass.moc"
