#include "model/DesignFields.h"
#include "store/Dataset.h"
#include "store/DesignListModel.h"
#include "store/Schema.h"
#include "store/StoreError.h"
#include "support/TestDatabases.h"

#include <QAbstractItemModelTester>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// What a view knows of the list: the row count it was last told, by a reset
// or by rows inserted or removed. Qt's model tester checks each signal
// against the model's own count; this also catches a count that changed
// before the view was told, which leaves a view drawing rows that are gone.
class ViewOfList : public QObject {
public:
    explicit ViewOfList(QAbstractItemModel *model) : m_model(model), m_rows(model->rowCount())
    {
        connect(model, &QAbstractItemModel::modelReset, this,
                [this] { m_rows = m_model->rowCount(); });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { m_rows += last - first + 1; });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex &, int first, int last) { m_rows -= last - first + 1; });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    check("dataChanged", topLeft.row(), bottomRight.row());
                });
        connect(model, &QAbstractItemModel::headerDataChanged, this,
                [this](Qt::Orientation orientation, int first, int last) {
                    if (orientation == Qt::Vertical)
                        check("headerDataChanged", first, last);
                });
    }

private:
    void check(const char *signal, int first, int last)
    {
        const int now = m_model->rowCount();
        QTest::qVerify(
            now == m_rows, signal,
            qPrintable(u"the list has %1 rows, the view was told of %2"_s.arg(now).arg(m_rows)),
            __FILE__, __LINE__);
        QTest::qVerify(first >= 0 && last < m_rows, signal,
                       qPrintable(u"rows %1..%2 of %3"_s.arg(first).arg(last).arg(m_rows)),
                       __FILE__, __LINE__);
    }

    QAbstractItemModel *m_model;
    int m_rows;
};

} // namespace

// The design list as the main window's grid sees it: a real dataset on each
// engine, taken through what a user does with the list on screen, while Qt's
// model tester checks every signal and the whole model after each reset.
class tst_DesignListModel : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void keepsTheModelContract_data() { TestDatabase::addEngineRows(); }
    void keepsTheModelContract();

private:
    [[nodiscard]] bool addDesigns(const QStringList &names);
    // Runs one step of the window: false when it threw (a DatabaseError fails
    // the test rather than ending the program) or a check failed on the way.
    [[nodiscard]] bool step(const char *what, const std::function<void()> &action);
    void checkIndicator(const QString &expected);

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<Dataset> m_dataset;
    std::unique_ptr<DesignListModel> m_model;
};

void tst_DesignListModel::cleanup()
{
    m_model.reset();
    m_dataset.reset();
    m_database.reset();
}

bool tst_DesignListModel::addDesigns(const QStringList &names)
{
    QSqlDatabase db = m_database->connection();
    const auto q = [&db](const QString &name) {
        return db.driver()->escapeIdentifier(name, QSqlDriver::FieldName);
    };
    QSqlQuery query(db);
    if (!query.prepare(u"INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)"_s.arg(
            q(u"Mechs"_s), q(u"Name"_s), q(u"Era"_s), q(u"MaxTonnage"_s), q(u"MASC"_s)))) {
        QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
        return false;
    }
    int tons = 20;
    for (const QString &name : names) {
        query.addBindValue(name);
        query.addBindValue(tons == 40 ? u"Varnholt"_s : u"3025"_s);
        query.addBindValue(tons);
        query.addBindValue(tons % 20 == 0 ? 1 : 0);
        tons += 5;
        if (!query.exec()) {
            QTest::qFail(qPrintable(query.lastError().text()), __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

bool tst_DesignListModel::step(const char *what, const std::function<void()> &action)
{
    try {
        action();
    } catch (const DatabaseError &error) {
        QTest::qFail(qPrintable(QString::fromLatin1(what) + u": "_s + error.message()), __FILE__,
                     __LINE__);
        return false;
    }
    return !QTest::currentTestFailed();
}

// The row indicator in the vertical header: on the current row only.
void tst_DesignListModel::checkIndicator(const QString &expected)
{
    QCOMPARE(m_model->rowCount(), m_dataset->rowCount());
    for (int row = 0; row < m_model->rowCount(); ++row)
        QCOMPARE(m_model->headerData(row, Qt::Vertical).toString(),
                 row == m_dataset->currentRow() ? expected : QString());
}

void tst_DesignListModel::keepsTheModelContract()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QSqlDatabase db = m_database->connection();
    QVERIFY(step("schema", [&db] { createSchema(db); }));
    QVERIFY(addDesigns({u"Ashgrove"_s, u"Brackwater"_s, u"Cinderfell"_s, u"Dunholm"_s,
                        u"Emberlyn"_s, u"Fallowmere"_s}));

    // As the window builds it: the list first, then the dataset opens under it.
    m_dataset = std::make_unique<Dataset>();
    m_dataset->setTable(db, u"Mechs"_s, designFieldNames());
    m_model = std::make_unique<DesignListModel>(m_dataset.get());
    QAbstractItemModelTester tester(m_model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    ViewOfList view(m_model.get());
    // The window's defaults for a new design, written when an insertion starts.
    connect(m_dataset.get(), &Dataset::stateChanged, this, [this](Dataset::State s) {
        if (s == Dataset::State::Insert)
            for (const auto &[field, value] : newDesignDefaults())
                m_dataset->setValue(field, value);
    });
    const auto search = [this](const QString &text) {
        m_dataset->close();
        m_dataset->setFilter(text.isEmpty() ? Dataset::Filter{}
                                            : Dataset::Filter{{u"Name"_s, u"Era"_s}, text, {}, {}});
        m_dataset->open();
    };
    const QString browsing = u"\u25B6"_s;

    QVERIFY(step("open", [this] { m_dataset->open(); }));
    QCOMPARE(m_model->rowCount(), 6);
    QCOMPARE(m_model->index(1, 0).data().toString(), u"Brackwater"_s);
    checkIndicator(browsing);

    QVERIFY(step("moves", [this] {
        m_dataset->next();
        m_dataset->last();
        m_dataset->moveBy(-2);
        m_dataset->first();
        m_dataset->moveTo(3);
    }));
    checkIndicator(browsing);

    // The edited name shows in the list while it is typed, and stays once posted.
    QVERIFY(step("edit", [this] {
        m_dataset->edit();
        m_dataset->setValue(u"Name"_s, u"Dunholm II"_s);
    }));
    checkIndicator(u"I"_s);
    QCOMPARE(m_model->index(3, 0).data().toString(), u"Dunholm II"_s);
    QVERIFY(step("post", [this] { m_dataset->post(); }));
    QCOMPARE(m_model->index(3, 0).data().toString(), u"Dunholm II"_s);
    QVERIFY(step("edit, cancel", [this] {
        m_dataset->edit();
        m_dataset->setValue(u"Name"_s, u"Dropped"_s);
        m_dataset->cancel();
    }));
    QCOMPARE(m_model->index(3, 0).data().toString(), u"Dunholm II"_s);

    QVERIFY(step("search", [&search] { search(u"hol"_s); }));
    QCOMPARE(m_model->rowCount(), 2); // Dunholm II by its name, Emberlyn by its era
    QCOMPARE(m_model->index(1, 0).data().toString(), u"Emberlyn"_s);
    QVERIFY(step("search, nothing found", [&search] { search(u"zzz"_s); }));
    QCOMPARE(m_model->rowCount(), 0);
    QVERIFY(step("search cleared", [&search] { search(QString()); }));
    QCOMPARE(m_model->rowCount(), 6);

    QVERIFY(step("insert", [this] {
        m_dataset->moveTo(2);
        m_dataset->insert();
    }));
    QCOMPARE(m_model->rowCount(), 7);
    checkIndicator(u"*"_s);
    QCOMPARE(m_model->index(6, 0).data().toString(), u"New Mech"_s);
    QVERIFY(step("insert, cancel", [this] { m_dataset->cancel(); }));
    QCOMPARE(m_model->rowCount(), 6);
    checkIndicator(browsing);
    QCOMPARE(m_dataset->currentRow(), 2);
    QVERIFY(step("insert, post", [this] {
        m_dataset->insert();
        m_dataset->setValue(u"Name"_s, u"Gorsemoor"_s);
        m_dataset->post();
    }));
    QCOMPARE(m_model->rowCount(), 7);
    QCOMPARE(m_model->index(6, 0).data().toString(), u"Gorsemoor"_s);

    QVERIFY(step("delete", [this] {
        m_dataset->moveTo(1);
        m_dataset->remove();
    }));
    QCOMPARE(m_model->rowCount(), 6);
    QCOMPARE(m_model->index(1, 0).data().toString(), u"Cinderfell"_s);
    checkIndicator(browsing);
    QVERIFY(step("delete while editing", [this] {
        m_dataset->edit();
        m_dataset->setValue(u"Name"_s, u"Doomed"_s);
        m_dataset->remove();
    }));
    QCOMPARE(m_model->rowCount(), 5);
    QVERIFY(step("delete a new design", [this] {
        m_dataset->insert();
        m_dataset->remove();
    }));
    QCOMPARE(m_model->rowCount(), 5);
    QVERIFY(step("delete every design", [this] {
        while (!m_dataset->isEmpty())
            m_dataset->remove();
    }));
    QCOMPARE(m_model->rowCount(), 0);

    QVERIFY(step("close", [this] { m_dataset->close(); }));
    QCOMPARE(m_model->rowCount(), 0);
}

QTEST_GUILESS_MAIN(tst_DesignListModel)
#include "tst_designlistmodel.moc"
