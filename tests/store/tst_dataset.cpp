/*
 * Runs the live dataset through its states, row moves, writes, filters, orders and key batches,
 * and compares what it shows with what the table holds. A test takes its engine from a data row,
 * creates a database and a table through the helpers, opens the dataset on that connection, acts
 * on it, and then reads both sides. The helpers share the two members, so the database must exist
 * before SQL is run or a dataset is opened. Signal spies and connected lambdas stand in for the
 * windows that would listen to the dataset.
 */
#include "store/Dataset.h"
#include "store/DesignListModel.h"
#include "store/StoreError.h"
#include "support/TestDatabases.h"

#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The live result set is what every window stands on: each state and action
// is run against a real engine, and what reached the table is read back with
// plain SQL rather than through the dataset itself.
class tst_Dataset : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void stateActions_data();
    void stateActions();
    // Qt Test calls the _data partner first and then runs the slot once per data row. The tests
    // paired with addEngineRows fetch a column named "engine" from it, so that column has to be
    // there.
    void writesOutsideEditingAreRefused_data() { TestDatabase::addEngineRows(); }
    void writesOutsideEditingAreRefused();
    void insertDefaultsDoNotCountAsChange_data() { TestDatabase::addEngineRows(); }
    void insertDefaultsDoNotCountAsChange();
    void leavingRowStoresWhatUpdateDataWrote_data() { TestDatabase::addEngineRows(); }
    void leavingRowStoresWhatUpdateDataWrote();
    void writeBatchTellsOnce_data() { TestDatabase::addEngineRows(); }
    void writeBatchTellsOnce();
    void writeBatchLeftByAnError_data();
    void writeBatchLeftByAnError();
    void editOnEmptyResultStartsInsert_data() { TestDatabase::addEngineRows(); }
    void editOnEmptyResultStartsInsert();
    void refusedPostKeepsEveryEdit_data() { TestDatabase::addEngineRows(); }
    void refusedPostKeepsEveryEdit();
    // This test and the next have no _data partner: they depend on SQLite's file lock and trigger
    // syntax, so they run once and skip themselves where SQLite is not among the engines.
    void lockedDatabaseGivesEngineError();
    void refusedDeleteLeavesNoTransactionOpen();
    void searchPatternIsBound_data();
    void searchPatternIsBound();
    void bookmarksAreKeys_data() { TestDatabase::addEngineRows(); }
    void bookmarksAreKeys();
    void storedRowReadsPastTheEditBuffer_data() { TestDatabase::addEngineRows(); }
    void storedRowReadsPastTheEditBuffer();
    void rowValuesArePagedAndShowEditBuffer_data() { TestDatabase::addEngineRows(); }
    void rowValuesArePagedAndShowEditBuffer();
    void keepOnlyKeysNarrowsInMemory_data() { TestDatabase::addEngineRows(); }
    void orderByColumnIsOneOrderOnBothEngines_data() { TestDatabase::addEngineRows(); }
    void orderByColumnIsOneOrderOnBothEngines();
    void orderKeepsCurrentRowAndEdit_data() { TestDatabase::addEngineRows(); }
    void keysAfterTheFirstComeFromTheEventLoop_data() { TestDatabase::addEngineRows(); }
    void keysAfterTheFirstComeFromTheEventLoop();
    void orderKeepsCurrentRowAndEdit();
    void keepOnlyKeysNarrowsInMemory();
    void badStoredValuesReadSafely_data() { TestDatabase::addEngineRows(); }
    void badStoredValuesReadSafely();
    void tableMadeByAnotherProgram_data() { TestDatabase::addEngineRows(); }
    void tableMadeByAnotherProgram();
    void missingColumnFailsClearly_data() { TestDatabase::addEngineRows(); }
    void missingColumnFailsClearly();

private:
    // Set-up steps record what went wrong and return false, so that a test
    // stops at the failed step instead of running on into an exception, which
    // would end the whole program.
    [[nodiscard]] bool createTable(const QString &extraConstraint = QString());
    [[nodiscard]] bool exec(const QString &sql, const QVariantList &values = {});
    QString q(const QString &identifier) const;
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    // Counts what is in the table, so an insertion still held in the edit buffer is not included.
    // A failed count reads as 0, because scalar then returns an invalid QVariant.
    int storedRows()
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + q(u"Mechs"_s)).toInt();
    }
    // Reads the name from the table by key, past the dataset and its edit buffer.
    QString storedName(qint64 key);
    [[nodiscard]] bool addDesigns(const QStringList &names);
    // A new table on the engine holding designs D000, D001, ... in key order.
    [[nodiscard]] bool setUpNumberedDesigns(const QString &engine, int count);
    [[nodiscard]] bool openDataset(const Dataset::Filter &filter = {});

    // Declared before the dataset, so that on destruction the dataset, which works on this
    // connection, goes first.
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<Dataset> m_dataset;
};

// Qt Test calls this after each data row, also when the test returned early on a failed check, so
// the next row starts without a database or a dataset. The dataset is dropped before the
// connection it was opened on.
void tst_Dataset::cleanup()
{
    m_dataset.reset();
    m_database.reset();
}

// Lets the driver quote the name, so that mixed case survives on PostgreSQL, which folds unquoted
// names to lower case. Tables made with these quoted names must be read with them too. Needs
// m_database, since the quoting comes from its driver.
QString tst_Dataset::q(const QString &identifier) const
{
    return m_database->connection().driver()->escapeIdentifier(identifier, QSqlDriver::FieldName);
}

// Runs one statement and records a failure with the engine's text and the SQL. qFail marks the
// test as failed but does not leave it; the false returned is what makes the caller's QVERIFY
// stop.
bool tst_Dataset::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(m_database->connection());
    bool done = false;
    // Without values the statement goes to the engine directly, as the CREATE statements do. With
    // values it is prepared first, and a failed prepare leaves done false, so its error is
    // reported below like a failed run.
    if (values.isEmpty()) {
        done = query.exec(sql);
    } else if (query.prepare(sql)) {
        for (const QVariant &v : values)
            query.addBindValue(v);
        done = query.exec();
    }
    if (!done)
        QTest::qFail(qPrintable(query.lastError().text() + u" in "_s + sql), __FILE__, __LINE__);
    return done;
}

// Returns the first column of the first row. A statement that fails or finds no row gives an
// invalid QVariant, which a caller's toInt turns into 0 and toString into an empty string.
QVariant tst_Dataset::scalar(const QString &sql, const QVariantList &values)
{
    // The query is local, so its statement is finished on return and does not stay open beside the
    // dataset's own work on the same connection.
    QSqlQuery query(m_database->connection());
    query.prepare(sql);
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec() || !query.next())
        return QVariant();
    return query.value(0);
}

QString tst_Dataset::storedName(qint64 key)
{
    return scalar(u"SELECT "_s + q(u"Name"_s) + u" FROM "_s + q(u"Mechs"_s) + u" WHERE "_s +
                      q(u"MechID"_s) + u" = ?"_s,
                  {key})
        .toString();
}

// The extra constraint is put in as it stands straight after the last column, so it has to bring
// its own comma, as in ", CHECK (...)".
bool tst_Dataset::createTable(const QString &extraConstraint)
{
    // Both key forms let the engine hand out the key when an INSERT leaves it out, which
    // addDesigns relies on. The identity column is the PostgreSQL way; on SQLite an INTEGER
    // PRIMARY KEY is the rowid itself.
    const bool sqlite = m_database->engine() == u"sqlite";
    const QString key = sqlite ? u"INTEGER PRIMARY KEY"_s
                               : u"INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"_s;
    // One arg call fills the ten places in a single pass, so a percent sign inside a value put in
    // is not taken for another place. %10 is read as place ten, not as %1 followed by a zero.
    return exec(
        u"CREATE TABLE %1 (%2 %3, %4 TEXT, %5 TEXT, %6 INTEGER, %7 TEXT, %8 INTEGER, %9 INTEGER%10)"_s
            .arg(q(u"Mechs"_s), q(u"MechID"_s), key, q(u"Name"_s), q(u"Era"_s), q(u"MaxTonnage"_s),
                 q(u"Weapon1"_s), q(u"Weapon1Pos"_s), q(u"Quad"_s), extraConstraint));
}

// Inserts the names one by one without a key, so the order of the list becomes the key order the
// tests count on. Designs get era 3025 and 50 tons; the remaining columns stay NULL. It stops at
// the first refused row.
bool tst_Dataset::addDesigns(const QStringList &names)
{
    for (const QString &name : names) {
        if (!exec(u"INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)"_s.arg(
                      q(u"Mechs"_s), q(u"Name"_s), q(u"Era"_s), q(u"MaxTonnage"_s)),
                  {name, u"3025"_s, 50}))
            return false;
    }
    return true;
}

bool tst_Dataset::setUpNumberedDesigns(const QString &engine, int count)
{
    m_database = TestDatabase::create(engine);
    if (!m_database || !createTable())
        return false;
    QStringList names;
    // Pads the number to three digits, so 7 becomes D007 and the order by text is the same as the
    // order by key for up to 1000 designs.
    for (int i = 0; i < count; ++i)
        names.append(u"D%1"_s.arg(i, 3, 10, QLatin1Char('0')));
    // One transaction around the inserts spares the engine a commit per row. The commit also runs
    // after a failed insert; the caller learns of the failure from the value returned.
    m_database->connection().transaction();
    const bool added = addDesigns(names);
    m_database->connection().commit();
    return added;
}

// Builds a new dataset on each call, so connections and spies made on an earlier one do not carry
// over. The table and the filter are set before open, which is the call that reads.
bool tst_Dataset::openDataset(const Dataset::Filter &filter)
{
    m_dataset = std::make_unique<Dataset>();
    // The list names the columns the table must have. missingColumnFailsClearly shows open
    // refusing a table without one of them.
    m_dataset->setTable(m_database->connection(), u"Mechs"_s, {u"Name"_s, u"Era"_s});
    m_dataset->setFilter(filter);
    try {
        m_dataset->open();
    } catch (const DatabaseError &error) {
        QTest::qFail(qPrintable(error.message()), __FILE__, __LINE__);
        return false;
    }
    return true;
}

// How the row stands before the action. In the Changed cases a value is written once edit() or
// insert() has returned; in InsertUnchanged the row holds nothing but the defaults written by the
// stateChanged handler.
enum class Start { Browse, EditChanged, EditUnchanged, InsertChanged, InsertUnchanged };
enum class Action { Next, Post, Cancel, Delete, Insert, Edit, Reopen };

// Crosses the cases with the engines. Two pairs are easy to mix up. Next on a changed insert
// stores N as the fourth and last row, so there is nothing to move on to and N stays current; next
// on an unchanged one drops it, returns to A and moves to B. And post stores an unchanged insert
// that next would have dropped.
void tst_Dataset::stateActions_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<Start>("start");
    QTest::addColumn<Action>("action");
    QTest::addColumn<Dataset::State>("state");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("currentName");

    using S = Dataset::State;
    struct Row {
        const char *tag;
        Start start;
        Action action;
        S state;
        // Rows in the table, not in the dataset: "browse insert" expects 3 although the dataset
        // already shows the new row.
        int rows;
        // Name stored under the lowest key. It stays A while an edit is dropped, becomes A* once
        // it is stored, and B when A was deleted.
        const char *firstName;
        // Name the dataset gives for its current row, edit buffer included, so it can be a name
        // the table does not hold yet.
        const char *currentName;
    };
    // Three designs A, B, C; A is current. An edit renames A to "A*", an
    // insertion that counts as changed is named "N".
    const Row rows[] = {
        {"browse next", Start::Browse, Action::Next, S::Browse, 3, "A", "B"},
        {"changed edit, next stores", Start::EditChanged, Action::Next, S::Browse, 3, "A*", "B"},
        {"unchanged edit, next", Start::EditUnchanged, Action::Next, S::Browse, 3, "A", "B"},
        {"changed insert, next stores", Start::InsertChanged, Action::Next, S::Browse, 4, "A", "N"},
        {"unchanged insert, next drops", Start::InsertUnchanged, Action::Next, S::Browse, 3, "A",
         "B"},
        {"changed edit, post", Start::EditChanged, Action::Post, S::Browse, 3, "A*", "A*"},
        {"changed insert, post", Start::InsertChanged, Action::Post, S::Browse, 4, "A", "N"},
        {"unchanged insert, post stores", Start::InsertUnchanged, Action::Post, S::Browse, 4, "A",
         "New Mech"},
        {"changed edit, cancel", Start::EditChanged, Action::Cancel, S::Browse, 3, "A", "A"},
        {"changed insert, cancel", Start::InsertChanged, Action::Cancel, S::Browse, 3, "A", "A"},
        {"browse delete", Start::Browse, Action::Delete, S::Browse, 2, "B", "B"},
        {"changed edit, delete", Start::EditChanged, Action::Delete, S::Browse, 2, "B", "B"},
        {"changed insert, delete discards", Start::InsertChanged, Action::Delete, S::Browse, 3, "A",
         "A"},
        {"browse insert", Start::Browse, Action::Insert, S::Insert, 3, "A", "New Mech"},
        {"changed edit, insert stores first", Start::EditChanged, Action::Insert, S::Insert, 3,
         "A*", "New Mech"},
        {"browse edit", Start::Browse, Action::Edit, S::Edit, 3, "A", "A"},
        {"changed edit, search drops", Start::EditChanged, Action::Reopen, S::Browse, 3, "A", "A"},
        {"changed insert, search drops", Start::InsertChanged, Action::Reopen, S::Browse, 3, "A",
         "A"},
    };
    for (const QString &engine : TestDatabase::engines())
        for (const Row &r : rows)
            QTest::addRow("%s: %s", qPrintable(engine), r.tag)
                << engine << r.start << r.action << r.state << r.rows
                << QString::fromUtf8(r.firstName) << QString::fromUtf8(r.currentName);
}

// Brings the dataset into the start state, performs one action, then checks the dataset's state,
// the table and the current row against the data row.
void tst_Dataset::stateActions()
{
    QFETCH(QString, engine);
    QFETCH(Start, start);
    QFETCH(Action, action);
    QFETCH(Dataset::State, state);
    QFETCH(int, rows);
    QFETCH(QString, firstName);
    QFETCH(QString, currentName);

    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable());
    QVERIFY(addDesigns({u"A"_s, u"B"_s, u"C"_s}));
    QVERIFY(openDataset());
    // What the main window does on an insertion: write the defaults.
    connect(m_dataset.get(), &Dataset::stateChanged, this, [this](Dataset::State s) {
        // This runs inside insert(), since sender and receiver share a thread. A value written
        // during the signal is taken as a default; the same call after insert() has returned
        // counts as a change. The handler is connected before the start switch, so insertions made
        // there get their defaults as well.
        if (s == Dataset::State::Insert)
            m_dataset->setValue(u"Name"_s, u"New Mech"_s);
    });

    switch (start) {
    case Start::Browse:
        break;
    case Start::EditChanged:
        m_dataset->edit();
        m_dataset->setValue(u"Name"_s, u"A*"_s);
        break;
    case Start::EditUnchanged:
        m_dataset->edit();
        break;
    case Start::InsertChanged:
        m_dataset->insert();
        m_dataset->setValue(u"Name"_s, u"N"_s);
        break;
    case Start::InsertUnchanged:
        m_dataset->insert();
        break;
    }

    // Created after the start state is set up, so the signals of that set-up are not counted as
    // the action's.
    QSignalSpy changes(m_dataset.get(), &Dataset::dataChanged);
    switch (action) {
    case Action::Next:
        m_dataset->next();
        break;
    case Action::Post:
        m_dataset->post();
        break;
    case Action::Cancel:
        m_dataset->cancel();
        break;
    case Action::Delete:
        m_dataset->remove();
        break;
    case Action::Insert:
        m_dataset->insert();
        break;
    case Action::Edit:
        m_dataset->edit();
        break;
    // Opens again without posting first, which is how a new search reaches the dataset. The open
    // edit or insertion is expected to be dropped, not stored.
    case Action::Reopen:
        m_dataset->open();
        break;
    }

    QCOMPARE(m_dataset->state(), state);
    QCOMPARE(storedRows(), rows);
    // Sorted by key, and scalar takes the first row, so this is the design with the lowest key.
    QCOMPARE(
        scalar(u"SELECT %1 FROM %2 ORDER BY %3"_s.arg(q(u"Name"_s), q(u"Mechs"_s), q(u"MechID"_s)))
            .toString(),
        firstName);
    QCOMPARE(m_dataset->text(u"Name"_s), currentName);
    QVERIFY2(!changes.isEmpty(), "every action raises a data change for the windows");
    // Back in browse state, no change may be left pending, or a later move could try to store it.
    // Rows that end in Insert or Edit are not checked for this.
    if (state == Dataset::State::Browse)
        QVERIFY(!m_dataset->isModified());
}

// Two refusals: a write while browsing, and an edit on a closed dataset. Reading stays allowed in
// both states, and on the closed one it gives 0.
void tst_Dataset::writesOutsideEditingAreRefused()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable());
    QVERIFY(addDesigns({u"A"_s}));
    QVERIFY(openDataset());

    try {
        m_dataset->setValue(u"Name"_s, u"X"_s);
        // Reached only when the write went through without throwing.
        QFAIL("a write in browse state must be refused");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), u"Dataset not in edit or insert mode"_s);
    }
    QCOMPARE(m_dataset->text(u"Name"_s), u"A"_s);

    m_dataset->close();
    // Closed is not the same as empty: on an open but empty result, edit() starts an insertion,
    // while here it has to throw.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_dataset->edit());
    QCOMPARE(m_dataset->integer(u"MaxTonnage"_s), 0);
}

void tst_Dataset::insertDefaultsDoNotCountAsChange()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable());
    QVERIFY(openDataset());
    // Records the states in the order they are told, to show that insert() raises a single change
    // and that writing the defaults adds none.
    QList<Dataset::State> states;
    connect(m_dataset.get(), &Dataset::stateChanged, this, [&](Dataset::State s) {
        states.append(s);
        if (s == Dataset::State::Insert) {
            m_dataset->setValue(u"Name"_s, u"New Mech"_s);
            m_dataset->setValue(u"MaxTonnage"_s, 75);
        }
    });

    m_dataset->insert();
    QCOMPARE(states, QList<Dataset::State>{Dataset::State::Insert});
    // The two defaults are in the buffer, yet the row counts as unchanged, so moving away would
    // drop it rather than store a design nobody filled in.
    QVERIFY(!m_dataset->isModified());
    QCOMPARE(m_dataset->integer(u"MaxTonnage"_s), 75);
    // The table is still empty here; the one row counted is the insertion itself.
    QCOMPARE(m_dataset->rowCount(), 1);

    // The first write after insert() has returned is the one that makes the row modified.
    m_dataset->setValue(u"Era"_s, u"IS"_s);
    QVERIFY(m_dataset->isModified());
    m_dataset->post();
    QCOMPARE(storedRows(), 1);
    // The defaults go into the table with the real change, although they did not count as one.
    QCOMPARE(scalar(u"SELECT %1 FROM %2"_s.arg(q(u"MaxTonnage"_s), q(u"Mechs"_s))).toInt(), 75);
    QCOMPARE(m_dataset->currentRow(), 0);
    // The key comes from the engine, so the dataset must have fetched it while storing in order to
    // know its new row.
    QVERIFY(m_dataset->currentKey().has_value());
}

void tst_Dataset::leavingRowStoresWhatUpdateDataWrote()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable());
    QVERIFY(addDesigns({u"A"_s, u"B"_s}));
    QVERIFY(openDataset());
    // The window writes its weapon list into the row just before it is stored.
    connect(m_dataset.get(), &Dataset::updateData, this, [this] {
        m_dataset->setValue(u"Weapon1"_s, u"LAS-M"_s);
        m_dataset->setValue(u"Weapon1Pos"_s, 3);
    });
    // Kept before the move, because next() makes B current and its key would be returned instead.
    const qint64 first = *m_dataset->currentKey();

    // Nothing is written between edit and next. The only changes are those the updateData handler
    // makes, so next has to raise that signal before it settles whether the row needs storing.
    m_dataset->edit();
    m_dataset->next();
    // Looked up by the key of A, the row that was left; the dataset itself already shows B.
    QCOMPARE(scalar(u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(q(u"Weapon1Pos"_s), q(u"Mechs"_s),
                                                            q(u"MechID"_s)),
                    {first})
                 .toInt(),
             3);
    QCOMPARE(m_dataset->text(u"Name"_s), u"B"_s);
    QCOMPARE(m_dataset->state(), Dataset::State::Browse);
}

// Follows the signals through a nested batch and then through a post. Values reach the buffer
// immediately, while dataChanged and rowUpdated wait until the outermost batch is destroyed.
void tst_Dataset::writeBatchTellsOnce()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable());
    QVERIFY(addDesigns({u"A"_s, u"B"_s}));
    QVERIFY(openDataset());
    // Uses row 1, so that the row number carried by rowUpdated can be told from a default of 0.
    m_dataset->moveTo(1);
    m_dataset->edit();
    QSignalSpy changes(m_dataset.get(), &Dataset::dataChanged);
    QSignalSpy updated(m_dataset.get(), &Dataset::rowUpdated);
    {
        const Dataset::WriteBatch batch(*m_dataset);
        {
            // The end of this inner batch must not raise the signals, because the outer one is
            // still open. The checks after its closing brace look at just that.
            const Dataset::WriteBatch inner(*m_dataset);
            m_dataset->setValue(u"Name"_s, u"X"_s);
            m_dataset->setInteger(u"MaxTonnage"_s, 60);
        }
        // The writes are in the buffer at once; only the telling waits.
        QCOMPARE(m_dataset->text(u"Name"_s), u"X"_s);
        QVERIFY(m_dataset->isModified());
        QVERIFY(changes.isEmpty());
        QVERIFY(updated.isEmpty());
        // Written with a small n on purpose: field names are matched without regard to case, so
        // this overwrites X and adds no third name to the list of changes.
        m_dataset->setValue(u"name"_s, u"Y"_s);
    }
    QCOMPARE(changes.count(), 1);
    // Four writes would be four signals without the batch; here there is one, naming the fields in
    // the order first written. Name, MaxTonnage and again name give two entries.
    QCOMPARE(changes[0][0].toStringList(), (QStringList{u"Name"_s, u"MaxTonnage"_s}));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(updated[0][0].toInt(), 1);
    QCOMPARE(m_dataset->rowValue(1, u"Name"_s).toString(), u"Y"_s);

    // What the window writes just before the post joins the post's change of
    // the whole row.
    connect(m_dataset.get(), &Dataset::updateData, this, [this] {
        m_dataset->setValue(u"Weapon1"_s, u"LAS-M"_s);
        m_dataset->setValue(u"Weapon1Pos"_s, 3);
    });
    // Forgets the batch's signal, so that the count after the post is the post's own.
    changes.clear();
    m_dataset->post();
    QCOMPARE(changes.count(), 1);
    // An empty list stands for the whole row, so the two weapon fields written during updateData
    // are not named separately and raise no signal of their own.
    QCOMPARE(changes[0][0].toStringList(), QStringList());
    QCOMPARE(m_dataset->integer(u"Weapon1Pos"_s), 3);
    QCOMPARE(scalar(u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(q(u"Weapon1Pos"_s), q(u"Mechs"_s),
                                                            q(u"Name"_s)),
                    {u"Y"_s})
                 .toInt(),
             3);
}

// While browsing, the first write already fails for the state. While editing, that write succeeds
// and the second fails on the unknown field, so the two cases expect different messages.
void tst_Dataset::writeBatchLeftByAnError_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("error");
    for (const QString &engine : TestDatabase::engines()) {
        QTest::addRow("%s: browsing", qPrintable(engine))
            << engine << false << u"Dataset not in edit or insert mode"_s;
        QTest::addRow("%s: editing", qPrintable(engine))
            << engine << true << u"Field 'NoSuchField' not found"_s;
    }
}

void tst_Dataset::writeBatchLeftByAnError()
{
    QFETCH(QString, engine);
    QFETCH(bool, editing);
    QFETCH(QString, error);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable());
    QVERIFY(addDesigns({u"A"_s}));
    QVERIFY(openDataset());
    if (editing)
        m_dataset->edit();
    QSignalSpy changes(m_dataset.get(), &Dataset::dataChanged);

    // The batch is destroyed while the exception unwinds, before the handler body runs. Its signal
    // has therefore been raised by the time the checks below are made, and a batch left by an
    // error does not keep later signals back.
    try {
        const Dataset::WriteBatch batch(*m_dataset);
        m_dataset->setValue(u"Name"_s, u"X"_s);
        m_dataset->setValue(u"NoSuchField"_s, 1);
        QFAIL("the second write at the latest must be refused");
    } catch (const DatabaseError &refused) {
        QCOMPARE(refused.message(), error);
    }
    // Browsing, the first write is refused and nothing changed; editing, the
    // write made stays, and the windows are told of it.
    QCOMPARE(m_dataset->text(u"Name"_s), editing ? u"X"_s : u"A"_s);
    QCOMPARE(m_dataset->isModified(), editing);
    // One signal when a write was made, none when the batch ends without a change.
    QCOMPARE(changes.count(), editing ? 1 : 0);
    if (editing)
        QCOMPARE(changes[0][0].toStringList(), QStringList{u"Name"_s});
}

// With no row to edit, edit() has to become an insertion and raise the same stateChanged, so that
// the handler writes its defaults as it does for insert().
void tst_Dataset::editOnEmptyResultStartsInsert()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable());
    QVERIFY(openDataset());
    bool defaultsWritten = false;
    connect(m_dataset.get(), &Dataset::stateChanged, this, [&](Dataset::State s) {
        if (s == Dataset::State::Insert) {
            m_dataset->setValue(u"Name"_s, u"New Mech"_s);
            defaultsWritten = true;
        }
    });
    QVERIFY(m_dataset->isEmpty());
    // Reading a field of an empty result gives an empty string, not an exception.
    QCOMPARE(m_dataset->text(u"Name"_s), QString());

    m_dataset->edit();
    QCOMPARE(m_dataset->state(), Dataset::State::Insert);
    QVERIFY(defaultsWritten);
    QCOMPARE(m_dataset->text(u"Name"_s), u"New Mech"_s);
}

// A CHECK of at most 200 makes the engine itself refuse 500, so the failure comes from the
// statement and not from a test inside the dataset.
void tst_Dataset::refusedPostKeepsEveryEdit()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable(u", CHECK (%1 <= 200)"_s.arg(q(u"MaxTonnage"_s))));
    QVERIFY(addDesigns({u"A"_s}));
    QVERIFY(openDataset());

    // The edit pass runs first and ends in browse state with one stored row; the insertion pass
    // starts from there.
    for (const bool inserting : {false, true}) {
        if (inserting)
            m_dataset->insert();
        else
            m_dataset->edit();
        // Edit or Insert, depending on the pass. The refused post must return to this state and
        // not to Browse, or the values typed would be lost.
        const Dataset::State editState = m_dataset->state();
        const QString name = inserting ? u"Inserted"_s : u"Changed"_s;
        m_dataset->setValue(u"Name"_s, name);
        m_dataset->setValue(u"MaxTonnage"_s, 500);

        QVERIFY_THROWS_EXCEPTION(DatabaseError, m_dataset->post());
        QCOMPARE(m_dataset->state(), editState);
        QVERIFY(m_dataset->isModified());
        QCOMPARE(m_dataset->text(u"Name"_s), name);
        QCOMPARE(m_dataset->integer(u"MaxTonnage"_s), 500);
        // One row in both passes: the edit only concerns the existing row, and the refused
        // insertion must not have left one behind.
        QCOMPARE(storedRows(), 1);
        QCOMPARE(scalar(u"SELECT COUNT(*) FROM %1 WHERE %2 = ?"_s.arg(q(u"Mechs"_s), q(u"Name"_s)),
                        {name})
                     .toInt(),
                 0);

        // The same edit, made acceptable, goes through: nothing was lost or half-written.
        m_dataset->setValue(u"MaxTonnage"_s, 100);
        m_dataset->post();
        QCOMPARE(m_dataset->state(), Dataset::State::Browse);
        QCOMPARE(m_dataset->text(u"Name"_s), name);
        // Posting the edit updates the row in place; posting the insertion adds the second.
        QCOMPARE(storedRows(), inserting ? 2 : 1);
    }
}

// SQLite allows one writer per database file. A second connection in the same process takes that
// place, the post is refused, and once the lock is released the same edit is posted.
void tst_Dataset::lockedDatabaseGivesEngineError()
{
    if (!TestDatabase::engines().contains(u"sqlite"_s))
        QSKIP("needs SQLite");
    m_database = TestDatabase::create(u"sqlite"_s);
    QVERIFY(m_database);
    QVERIFY(createTable());
    QVERIFY(addDesigns({u"A"_s}));
    QVERIFY(openDataset());

    // Another program (the simulator) holds the write lock.
    QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"simulator"_s);
    // The same file under another connection name. The lock belongs to the connection, so a query
    // on the first connection could not play the other program.
    other.setDatabaseName(m_database->connection().databaseName());
    QVERIFY(other.open());
    {
        // Lives in an inner block, because Qt wants a connection's queries gone before the
        // connection is removed.
        QSqlQuery lock(other);
        // BEGIN IMMEDIATE takes the write lock at once; a plain BEGIN would not take it until the
        // first write.
        QVERIFY(lock.exec(u"BEGIN IMMEDIATE"_s));

        m_dataset->edit();
        m_dataset->setValue(u"Name"_s, u"Mine"_s);
        try {
            m_dataset->post();
            QFAIL("a locked database must refuse the post");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.message().contains(u"locked"_s), qPrintable(error.message()));
        }
        QCOMPARE(m_dataset->state(), Dataset::State::Edit);
        QCOMPARE(m_dataset->text(u"Name"_s), u"Mine"_s);
        // Gives the write lock back, so the post further down can succeed.
        QVERIFY(lock.exec(u"ROLLBACK"_s));
    }
    other.close();
    // Drops the handle's reference to the connection; removeDatabase warns that the connection is
    // still in use while a handle to it exists.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"simulator"_s);

    // No new edit() and no new setValue: the state and the value kept after the refusal are enough
    // to store the row.
    m_dataset->post();
    QCOMPARE(storedName(*m_dataset->currentKey()), u"Mine"_s);
}

// Checks the refused delete from outside. A transaction left open on this connection would swallow
// the next post without committing it, and only another connection can see the difference.
void tst_Dataset::refusedDeleteLeavesNoTransactionOpen()
{
    if (!TestDatabase::engines().contains(u"sqlite"_s))
        QSKIP("needs SQLite");
    m_database = TestDatabase::create(u"sqlite"_s);
    QVERIFY(m_database);
    QVERIFY(createTable());
    QVERIFY(addDesigns({u"A"_s, u"B"_s}));
    // RAISE(ABORT) undoes the statement but leaves a surrounding transaction open, so ending that
    // transaction is up to the dataset.
    QVERIFY(exec(u"CREATE TRIGGER keep BEFORE DELETE ON Mechs BEGIN SELECT RAISE(ABORT, "
                 "'protected'); END"_s));
    QVERIFY(openDataset());

    try {
        m_dataset->remove();
        QFAIL("the engine refuses the delete");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.message().contains(u"protected"_s), qPrintable(error.message()));
    }
    // The row the engine kept must still be listed and current, as if the delete had not been
    // tried.
    QCOMPARE(m_dataset->rowCount(), 2);
    QCOMPARE(m_dataset->text(u"Name"_s), u"A"_s);

    // The next write is committed: another connection sees it.
    m_dataset->edit();
    m_dataset->setValue(u"Name"_s, u"A2"_s);
    m_dataset->post();
    QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"reader"_s);
    other.setDatabaseName(m_database->connection().databaseName());
    QVERIFY(other.open());
    {
        QSqlQuery read(other);
        // The reader sees committed rows only, so finding A2 shows that the post reached the file.
        QVERIFY(read.exec(u"SELECT COUNT(*) FROM Mechs WHERE Name = 'A2'"_s));
        QVERIFY(read.next());
        QCOMPARE(read.value(0).toInt(), 1);
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"reader"_s);
}

void tst_Dataset::searchPatternIsBound_data()
{
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("found");
    // The names in key order, the order in which an unsorted result lists them. The last one is
    // inserted by the test itself, with an era that can be searched for.
    const QStringList all{u"O'Hara"_s, u"Say \"Hi\""_s, u"100% Steel"_s, u"Under_score"_s,
                          u"Underscore"_s};
    for (const QString &engine : TestDatabase::engines()) {
        auto row = [&](const char *tag, const QString &pattern, const QStringList &found) {
            QTest::addRow("%s: %s", qPrintable(engine), tag) << engine << pattern << found;
        };
        row("single quote", u"'"_s, {u"O'Hara"_s});
        row("double quote", u"\""_s, {u"Say \"Hi\""_s});
        // Put into the SQL as text, this pattern would close the literal and match each row. As a
        // bound value it is just an odd name that no design has.
        row("quote that would end the literal", u"' OR '1'='1"_s, {});
        // Taken literally, the percent sign would find only "100% Steel".
        row("percent is a wildcard", u"%"_s, all);
        // Both names match through "der", with the underscore standing for the e. Taken literally,
        // "d_r" would match neither, since the underscore in Under_score follows the r.
        row("underscore is a wildcard", u"d_r"_s, {u"Under_score"_s, u"Underscore"_s});
        // The text is in the Era column of one row and in no name, so the hit proves that the
        // second filter column is searched.
        row("era column", u"Varn"_s, {u"Underscore"_s});
        row("no match", u"zzz"_s, {});
    }
}

void tst_Dataset::searchPatternIsBound()
{
    QFETCH(QString, engine);
    QFETCH(QString, pattern);
    QFETCH(QStringList, found);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable());
    QVERIFY(addDesigns({u"O'Hara"_s, u"Say \"Hi\""_s, u"100% Steel"_s, u"Under_score"_s}));
    QVERIFY(exec(u"INSERT INTO %1 (%2, %3) VALUES ('Underscore', 'Varnholt')"_s.arg(
        q(u"Mechs"_s), q(u"Name"_s), q(u"Era"_s))));
    // The pattern is given without wildcards of its own and still matches inside the text, as
    // "Varn" does in "Varnholt".
    QVERIFY(openDataset({{u"Name"_s, u"Era"_s}, pattern, {}, {}}));

    QStringList names;
    for (int row = 0; row < m_dataset->rowCount(); ++row)
        names.append(m_dataset->rowValue(row, u"Name"_s).toString());
    QCOMPARE(names, found);
    QCOMPARE(storedRows(), 5);
    // With nothing found there is no current row, and a number then reads as 0.
    if (found.isEmpty())
        QCOMPARE(m_dataset->integer(u"MaxTonnage"_s), 0);
}

// A bookmark holds a design's key, not its place in the list, so it stays good when rows before it
// are deleted and fails once its own design is gone.
void tst_Dataset::bookmarksAreKeys()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable());
    QVERIFY(addDesigns({u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
    QVERIFY(openDataset());

    m_dataset->moveTo(2);
    const std::optional<qint64> mark = m_dataset->bookmark();
    QVERIFY(mark.has_value());
    m_dataset->first();
    // Deletes A, so C moves from row 2 to row 1. A bookmark that kept the row number would now
    // lead to D.
    m_dataset->remove();
    m_dataset->last();
    m_dataset->gotoBookmark(*mark);
    QCOMPARE(m_dataset->text(u"Name"_s), u"C"_s);

    // Moves are cut off at the ends: ten back from C stops at B, the first row left, and ten
    // forward stops at D.
    m_dataset->moveBy(-10);
    QCOMPARE(m_dataset->text(u"Name"_s), u"B"_s);
    m_dataset->moveBy(10);
    QCOMPARE(m_dataset->text(u"Name"_s), u"D"_s);
    QVERIFY(m_dataset->atLast());

    // Deletes D, the last row, and then the two that remain. After the last row is deleted the one
    // before it becomes current, so the next remove has a row to work on.
    m_dataset->remove();
    m_dataset->remove();
    m_dataset->remove();
    QVERIFY(m_dataset->isEmpty());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_dataset->gotoBookmark(*mark));
}

void tst_Dataset::storedRowReadsPastTheEditBuffer()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable());
    QVERIFY(addDesigns({u"A"_s, u"B"_s, u"C"_s}));
    QVERIFY(openDataset());

    m_dataset->moveTo(1);
    const qint64 key = *m_dataset->currentKey();
    QCOMPARE(m_dataset->keyAt(1), key);
    // Three designs occupy rows 0 to 2, so row 3 is the first without a key. It gives nullopt and
    // does not throw.
    QCOMPARE(m_dataset->keyAt(3), std::nullopt);
    m_dataset->edit();
    m_dataset->setValue(u"Name"_s, u"Edited"_s);
    // Asks by key for the design being edited. The answer must come from what is stored, so it
    // still says B while the buffer says Edited.
    const std::optional<StoredRow> row = m_dataset->storedRow(key);
    QVERIFY(row.has_value());
    QCOMPARE(row->key(), key);
    QCOMPARE(row->text(u"Name"_s), u"B"_s);
    // The current row is where it was, its edit untouched.
    QCOMPARE(m_dataset->currentRow(), 1);
    QCOMPARE(m_dataset->text(u"Name"_s), u"Edited"_s);
    m_dataset->post();
    QCOMPARE(m_dataset->storedRow(key)->text(u"Name"_s), u"Edited"_s);

    m_dataset->remove();
    // After the delete the key leads to no row, which is told by an empty optional.
    QVERIFY(!m_dataset->storedRow(key).has_value());
}

void tst_Dataset::rowValuesArePagedAndShowEditBuffer()
{
    QFETCH(QString, engine);
    QVERIFY(setUpNumberedDesigns(engine, 150));
    QVERIFY(openDataset({{u"Name"_s}, u"D"_s, {}, {}}));
    QCOMPARE(m_dataset->rowCount(), 150);
    // Row 70 is asked for before any row near it, so the page holding it has to be found from the
    // row number and not by reading on from the start.
    QCOMPARE(m_dataset->rowValue(70, u"Name"_s).toString(), u"D070"_s);
    QCOMPARE(m_dataset->rowValue(149, u"Name"_s).toString(), u"D149"_s);

    // A new dataset with a narrower filter: its row 0 is D100, so row numbers count within the
    // result and not within the table.
    QVERIFY(openDataset({{u"Name"_s}, u"D1"_s, {}, {}}));
    QCOMPARE(m_dataset->rowCount(), 50); // D100..D149
    QCOMPARE(m_dataset->rowValue(0, u"Name"_s).toString(), u"D100"_s);
    QCOMPARE(m_dataset->rowValue(49, u"Name"_s).toString(), u"D149"_s);

    m_dataset->moveTo(49);
    m_dataset->edit();
    QSignalSpy updated(m_dataset.get(), &Dataset::rowUpdated);
    m_dataset->setValue(u"Name"_s, u"Edited"_s);
    // Outside a batch, a single write tells the list about its row at once.
    QCOMPARE(updated.count(), 1);
    // For the current row the list shows the buffer, so an edit is visible there before it is
    // stored; after cancel the stored name is back.
    QCOMPARE(m_dataset->rowValue(49, u"Name"_s).toString(), u"Edited"_s);
    m_dataset->cancel();
    QCOMPARE(m_dataset->rowValue(49, u"Name"_s).toString(), u"D149"_s);
}

// The rows kept are read where they now stand (a page cached before would
// show the rows that stood there), the current row stays when kept, and a

namespace {
// Reads the names in the order the dataset lists them. NULL is shown as a mark of its own, because
// toString would make it equal to the empty name, and the two have different places in the order.
QStringList shownNames(const Dataset &dataset)
{
    QStringList names;
    for (int row = 0; row < dataset.rowCount(); ++row) {
        const QVariant name = dataset.rowValue(row, u"Name"_s);
        names.append(name.isNull() ? u"<null>"_s : name.toString());
    }
    return names;
}
} // namespace

// Case ignored for every letter, code point order past that, NULL first and
// ties by key: the same list from SQLite and from PostgreSQL, whatever the
// server's collation, and the reverse order is the list read backwards.
void tst_Dataset::orderByColumnIsOneOrderOnBothEngines()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable());
    // Inserted in mixed order, with Alpha before alpha so that the key decides between them.
    // Capital and small a-umlaut check that case is ignored beyond ASCII too.
    QVERIFY(addDesigns({u"beta"_s, u"Alpha"_s, u"\u00C4hre"_s, u"Zulu"_s, u"alpha"_s, u""_s,
                        u"\u00E4hnlich"_s, u"a_b"_s}));
    // The name is left NULL and 20 is the lowest tonnage, so this row should come last when
    // tonnage runs downwards.
    QVERIFY(exec(u"INSERT INTO %1 (%2, %3) VALUES (NULL, 20)"_s.arg(q(u"Mechs"_s), q(u"Name"_s),
                                                                    q(u"MaxTonnage"_s))));
    QVERIFY(exec(u"UPDATE %1 SET %2 = 85 WHERE %3 = 'Zulu'"_s.arg(q(u"Mechs"_s), q(u"MaxTonnage"_s),
                                                                  q(u"Name"_s))));
    QVERIFY(openDataset());

    // The second member reverses the order; the third is set for the text column and not for the
    // number.
    m_dataset->setOrder({u"Name"_s, false, true});
    // Compared in small letters, a_b comes before alpha, because the underscore (5F) is below l
    // (6C); in capitals it would come after, being above L (4C). The umlaut (E4) lies past z (7A),
    // so both such names follow Zulu, and among them n comes before r.
    const QStringList ascending{u"<null>"_s,   u""_s,     u"a_b"_s,  u"Alpha"_s,
                                u"alpha"_s,    u"beta"_s, u"Zulu"_s, u"\u00E4hnlich"_s,
                                u"\u00C4hre"_s};
    QCOMPARE(shownNames(*m_dataset), ascending);
    m_dataset->setOrder({u"Name"_s, true, true});
    QStringList descending = ascending;
    // Equal names are turned round as well, so alpha now precedes Alpha and NULL is last.
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(shownNames(*m_dataset), descending);

    // A number orders by its value, not its text.
    m_dataset->setOrder({u"MaxTonnage"_s, true, false});
    // Zulu has 85 tons, the row without a name 20, and the others 50.
    QCOMPARE(shownNames(*m_dataset).first(), u"Zulu"_s);
    QCOMPARE(shownNames(*m_dataset).last(), u"<null>"_s);

    // The order outlives a new filter, and every key lookup follows it.
    Dataset::Filter filter;
    filter.columns = QStringList{u"Name"_s};
    filter.pattern = u"a"_s;
    m_dataset->setFilter(filter);
    m_dataset->setOrder({u"Name"_s, false, true});
    m_dataset->open();
    // Zulu has no a, and the umlaut does not count as one, so four names are left.
    QCOMPARE(shownNames(*m_dataset), (QStringList{u"a_b"_s, u"Alpha"_s, u"alpha"_s, u"beta"_s}));
    // beta was inserted first and has the lowest key, yet stands at row 3. A lookup that took key
    // order for row order would miss it.
    const qint64 beta = *m_dataset->keyAt(3);
    QVERIFY(m_dataset->containsKey(beta));
    m_dataset->gotoBookmark(beta);
    QCOMPARE(m_dataset->currentRow(), 3);
    QCOMPARE(m_dataset->storedRows(QList<qint64>{beta}).size(), 1);

    // An empty order goes back to key order, where beta is row 0. It stays the current design
    // while its row number changes from 3 to 0.
    m_dataset->setOrder({});
    QCOMPARE(m_dataset->text(u"Name"_s), u"beta"_s);
    QCOMPARE(m_dataset->currentRow(), 0);
}

// Sorting moves rows only: the design shown stays current, an edit stays
// the edit of that design and is stored into it, a new design is last.
void tst_Dataset::orderKeepsCurrentRowAndEdit()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable());
    QVERIFY(addDesigns({u"Cobalt"_s, u"Amber"_s, u"Birch"_s}));
    QVERIFY(openDataset());
    // Amber is row 1 by key and row 0 by name, so the sort has to move the row being edited.
    m_dataset->moveTo(1);
    const qint64 amber = *m_dataset->currentKey();
    m_dataset->edit();
    m_dataset->setValue(u"Era"_s, u"3067"_s);
    // A stateChanged during the sort would tell the windows that the edit had ended or begun anew.
    QSignalSpy state(m_dataset.get(), &Dataset::stateChanged);

    m_dataset->setOrder({u"Name"_s, false, true});
    QCOMPARE(state.count(), 0);
    QCOMPARE(m_dataset->state(), Dataset::State::Edit);
    QCOMPARE(m_dataset->currentRow(), 0);
    QCOMPARE(*m_dataset->currentKey(), amber);
    QCOMPARE(m_dataset->text(u"Era"_s), u"3067"_s);
    // The post must go to the design's key. Stored by the old row number, the era would end up in
    // Birch, which is at row 1 after the sort.
    m_dataset->post();
    QCOMPARE(
        scalar(u"SELECT %1 FROM %2 WHERE %3 = ?"_s.arg(q(u"Era"_s), q(u"Mechs"_s), q(u"MechID"_s)),
               {amber})
            .toString(),
        u"3067"_s);
    QCOMPARE(shownNames(*m_dataset), (QStringList{u"Amber"_s, u"Birch"_s, u"Cobalt"_s}));

    m_dataset->insert();
    m_dataset->setValue(u"Name"_s, u"Aardvark"_s);
    m_dataset->setOrder({u"Name"_s, true, true});
    // Row 3 follows the three stored designs. Aardvark also belongs there when names run
    // downwards, so storing it leaves it in place.
    QCOMPARE(m_dataset->currentRow(), 3);
    m_dataset->post();
    QCOMPARE(m_dataset->currentRow(), 3);
    QCOMPARE(m_dataset->text(u"Name"_s), u"Aardvark"_s);
    QCOMPARE(shownNames(*m_dataset),
             (QStringList{u"Cobalt"_s, u"Birch"_s, u"Amber"_s, u"Aardvark"_s}));

    // A delete under the order takes the row shown and nothing else.
    m_dataset->moveTo(1);
    m_dataset->remove();
    QCOMPARE(shownNames(*m_dataset), (QStringList{u"Cobalt"_s, u"Amber"_s, u"Aardvark"_s}));
    // Birch was deleted from row 1, and Amber, which moved up into that row, becomes current.
    QCOMPARE(m_dataset->text(u"Name"_s), u"Amber"_s);
    // Four designs were inserted, so a key 1000 above one of theirs belongs to no row.
    QVERIFY(!m_dataset->containsKey(*m_dataset->keyAt(0) + 1000));
}

// The open reads a first batch and shows its first row; the rest arrive in
// batches, each told to the list as rows added at the end, and every step
// that needs a key not yet read reads the rest first, so no step sees a
// partial result and no key is read twice.
void tst_Dataset::keysAfterTheFirstComeFromTheEventLoop()
{
    QFETCH(QString, engine);
    QVERIFY(setUpNumberedDesigns(engine, 100));
    // Like openDataset, but with small batches: 10 keys on open and 25 at a time afterwards. The
    // sizes are set before open so that they hold for the first batch too.
    const auto openInBatches = [&](const Dataset::Filter &filter = {}) {
        m_dataset = std::make_unique<Dataset>();
        m_dataset->setTable(m_database->connection(), u"Mechs"_s, {u"Name"_s, u"Era"_s});
        m_dataset->setKeyBatches(10, 25);
        m_dataset->setFilter(filter);
        m_dataset->open();
    };

    openInBatches();
    // Attached after the open, so the model starts with 10 rows and the spy sees only the batches
    // that follow.
    DesignListModel list(m_dataset.get());
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QCOMPARE(m_dataset->rowCount(), 10);
    QVERIFY(m_dataset->hasKeysPending());
    QVERIFY(!m_dataset->atLast());
    QCOMPARE(m_dataset->text(u"Name"_s), u"D000"_s);
    // QTRY_COMPARE runs the event loop while it waits, and that is what lets the remaining batches
    // arrive.
    QTRY_COMPARE(m_dataset->rowCount(), 100);
    QVERIFY(!m_dataset->hasKeysPending());
    // The 90 keys left come as 25, 25, 25 and 15, each told as one insertion of rows.
    QCOMPARE(inserted.size(), 4);
    QCOMPARE(list.rowCount(), 100);
    QCOMPARE(m_dataset->rowValue(99, u"Name"_s).toString(), u"D099"_s);

    // Steps that need keys not yet read read them at once.
    openInBatches();
    m_dataset->last();
    QCOMPARE(m_dataset->text(u"Name"_s), u"D099"_s);
    QCOMPARE(m_dataset->rowCount(), 100);
    openInBatches();
    // Row 15 lies beyond the first 10 keys. A move cut off at the rows known so far would stop at
    // D009.
    m_dataset->moveBy(15);
    QCOMPARE(m_dataset->text(u"Name"_s), u"D015"_s);
    openInBatches();
    // The highest key is in the last batch, so the answer is right only if the pending keys are
    // read before it is given.
    QVERIFY(m_dataset->containsKey(
        scalar(u"SELECT MAX(%1) FROM %2"_s.arg(q(u"MechID"_s), q(u"Mechs"_s))).toLongLong()));
    QCOMPARE(m_dataset->rowCount(), 100);

    // An insertion counts its row after every key; stored, it is there once.
    openInBatches();
    m_dataset->insert();
    // With 100 designs in rows 0 to 99 the new one is row 100; counted after the first batch alone
    // it would have been row 10.
    QCOMPARE(m_dataset->currentRow(), 100);
    m_dataset->setValue(u"Name"_s, u"D100"_s);
    m_dataset->setValue(u"Era"_s, u"3025"_s);
    m_dataset->post();
    QCOMPARE(m_dataset->rowCount(), 101);
    QCOMPARE(m_dataset->currentRow(), 100);
    // Gives the event loop time for a batch that might still be due. It would find the stored
    // design in the table and list it a second time.
    QTest::qWait(20);
    QCOMPARE(m_dataset->rowCount(), 101);

    // Each batch keeps to the filter.
    Dataset::Filter filter;
    filter.columns = QStringList{u"Name"_s};
    filter.pattern = u"5"_s;
    openInBatches(filter);
    // Changed after the open: the first 10 keys are already read, so only the 9 that remain can
    // come under the new sizes.
    m_dataset->setKeyBatches(3, 4);
    QTRY_VERIFY(!m_dataset->hasKeysPending());
    // From 00 to 99, ten numbers end in 5 and ten begin with 5, and 55 is in both groups, which
    // makes 19.
    QCOMPARE(m_dataset->rowCount(), 19);
    for (int row = 0; row < m_dataset->rowCount(); ++row)
        QVERIFY(m_dataset->rowValue(row, u"Name"_s).toString().contains(u'5'));
}

// refresh asks the table again.
void tst_Dataset::keepOnlyKeysNarrowsInMemory()
{
    QFETCH(QString, engine);
    QVERIFY(setUpNumberedDesigns(engine, 100));
    QVERIFY(openDataset());
    // Reads row 1 before the narrowing, so that its page is cached. If that page survived, row 1
    // would still say D001 where D070 is expected.
    QCOMPARE(m_dataset->rowValue(1, u"Name"_s).toString(), u"D001"_s);

    QSet<qint64> kept;
    for (int row : {3, 70, 99})
        kept.insert(*m_dataset->keyAt(row));
    // Taken now, because once the rows are narrowed this key can no longer be asked for by row.
    const qint64 droppedKey = *m_dataset->keyAt(50);
    m_dataset->moveTo(70);
    QSignalSpy reset(m_dataset.get(), &Dataset::rowsReset);
    m_dataset->keepOnlyKeys(kept);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(m_dataset->rowCount(), 3);
    QCOMPARE(m_dataset->rowValue(0, u"Name"_s).toString(), u"D003"_s);
    QCOMPARE(m_dataset->rowValue(1, u"Name"_s).toString(), u"D070"_s);
    QCOMPARE(m_dataset->rowValue(2, u"Name"_s).toString(), u"D099"_s);
    // D070 was at row 70 and is the second of the three kept, so the current row follows the
    // design to row 1.
    QCOMPARE(m_dataset->currentRow(), 1);
    QCOMPARE(m_dataset->text(u"Name"_s), u"D070"_s);

    // Rows by key come in the order asked, a page of keys per statement,
    // and a key the result no longer holds is left out.
    const QList<qint64> asked{*m_dataset->keyAt(2), droppedKey, *m_dataset->keyAt(0),
                              *m_dataset->keyAt(1)};
    QStringList read;
    for (const StoredRow &row : m_dataset->storedRows(asked))
        read.append(row.text(u"Name"_s));
    // Four keys asked for, three rows returned: the dropped design leaves no gap and no empty row
    // in its place.
    QCOMPARE(read, (QStringList{u"D099"_s, u"D003"_s, u"D070"_s}));

    // The current row left out: the first kept shows, not an empty design.
    m_dataset->keepOnlyKeys({*m_dataset->keyAt(2)});
    QCOMPARE(m_dataset->rowCount(), 1);
    QCOMPARE(m_dataset->text(u"Name"_s), u"D099"_s);

    m_dataset->refresh();
    // The narrowing was in memory only, so the 100 designs are back, and D099 is still current
    // although its row went from 0 to 99.
    QCOMPARE(m_dataset->rowCount(), 100);
    QCOMPARE(m_dataset->text(u"Name"_s), u"D099"_s);

    // More keys than a page, backwards: each statement's rows land where
    // their keys were asked.
    QList<qint64> everyKey;
    for (int row = m_dataset->rowCount() - 1; row >= 0; --row)
        everyKey.append(*m_dataset->keyAt(row));
    const QList<StoredRow> all = m_dataset->storedRows(everyKey);
    // Nothing is left out or doubled where one statement's keys end and the next begin.
    QCOMPARE(all.size(), 100);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(all[i].key(), everyKey[i]);
    QCOMPARE(all.first().text(u"Name"_s), u"D099"_s);
}

// Values a design should not have, such as NULLs, a very long name and text in a number column,
// must read as plain defaults and not throw.
void tst_Dataset::badStoredValuesReadSafely()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(createTable());
    // 1 << 20 is 1,048,576 characters.
    const QString huge(1 << 20, QLatin1Char('x'));
    QVERIFY(exec(u"INSERT INTO %1 (%2, %3, %4) VALUES (?, NULL, NULL)"_s.arg(
                     q(u"Mechs"_s), q(u"Name"_s), q(u"Era"_s), q(u"MaxTonnage"_s)),
                 {huge}));
    // SQLite keeps text in an INTEGER column when it cannot be turned into a number; PostgreSQL
    // would refuse the insert, so this row exists on SQLite alone.
    if (engine == u"sqlite")
        QVERIFY(exec(u"INSERT INTO %1 (%2, %3, %4) VALUES ('T', 'abc', 'True')"_s.arg(
            q(u"Mechs"_s), q(u"Name"_s), q(u"MaxTonnage"_s), q(u"Quad"_s))));
    QVERIFY(openDataset());

    QCOMPARE(m_dataset->text(u"Name"_s).size(), huge.size());
    QCOMPARE(m_dataset->integer(u"MaxTonnage"_s), 0);
    QCOMPARE(m_dataset->text(u"Era"_s), QString());
    QCOMPARE(m_dataset->logical(u"Quad"_s), false);
    // A column the table lacks reads as 0; read raw, since the named readers
    // take design fields only.
    QCOMPARE(fieldToInteger(m_dataset->value(u"NoSuchField"_s)), 0);
    if (engine == u"sqlite") {
        // Moves on to the second row, where 'abc' reads as 0 and the text 'True' as true.
        m_dataset->next();
        QCOMPARE(m_dataset->integer(u"MaxTonnage"_s), 0);
        QCOMPARE(m_dataset->logical(u"Quad"_s), true);
    }
}

void tst_Dataset::tableMadeByAnotherProgram()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    // Columns in another order, an extra column, no declared key (SQLite) and,
    // on PostgreSQL, names folded to lower case by an unquoted CREATE TABLE.
    const QString key = engine == u"sqlite" ? QString() : u"id SERIAL PRIMARY KEY, "_s;
    // The key is named id on PostgreSQL, and on SQLite there is just the hidden rowid, so the
    // dataset cannot depend on a key called MechID. The key part brings its own comma and space,
    // because it is put straight before Extra.
    QVERIFY(exec(
        u"CREATE TABLE Mechs (%1Extra TEXT, Era TEXT, Name TEXT, MaxTonnage INTEGER)"_s.arg(key)));
    // Written without q(): PostgreSQL folds these names just as it did in the CREATE, while the
    // quoted "Mechs" would name a table that does not exist.
    QVERIFY(
        exec(u"INSERT INTO Mechs (Extra, Era, Name, MaxTonnage) VALUES ('x', 'IS', 'Old', 60)"_s));

    QVERIFY(openDataset());
    QCOMPARE(m_dataset->text(u"Name"_s), u"Old"_s);
    QCOMPARE(m_dataset->integer(u"MaxTonnage"_s), 60);
    // The rules' own constants find their columns apart from a name spelt
    // out (TableInfo indexes them), and must land on the same ones; a
    // field the table lacks still reads as 0.
    QCOMPARE(m_dataset->text(Field::Name), u"Old"_s);
    QCOMPARE(m_dataset->text(Field::Era), u"IS"_s);
    QCOMPARE(m_dataset->integer(Field::MaxTonnage), 60);
    QCOMPARE(m_dataset->integer(Field::Walking), 0);
    // The table has no weapon columns either; a missing text field reads as an empty string.
    QCOMPARE(m_dataset->text(weaponField(1)), QString());
    // Writing has to use the table's own spelling and key too, so an update and an insertion are
    // both tried.
    m_dataset->edit();
    m_dataset->setValue(u"MaxTonnage"_s, 65);
    m_dataset->post();
    m_dataset->insert();
    m_dataset->setValue(u"Name"_s, u"Fresh"_s);
    m_dataset->post();
    QCOMPARE(m_dataset->text(u"Name"_s), u"Fresh"_s);
    // The insertion that followed must not have touched the edited row, and the count below shows
    // it added exactly one.
    QCOMPARE(scalar(u"SELECT MaxTonnage FROM Mechs WHERE Name = 'Old'"_s).toInt(), 65);
    QCOMPARE(scalar(u"SELECT COUNT(*) FROM Mechs"_s).toInt(), 2);
}

// A needed column that is missing has to be reported by open itself, naming the table and the
// column, and the dataset must be left inactive.
void tst_Dataset::missingColumnFailsClearly()
{
    QFETCH(QString, engine);
    m_database = TestDatabase::create(engine);
    QVERIFY(m_database);
    QVERIFY(exec(u"CREATE TABLE %1 (%2 INTEGER PRIMARY KEY, %3 TEXT)"_s.arg(
        q(u"Mechs"_s), q(u"MechID"_s), q(u"Name"_s))));
    // Set up by hand, because openDataset catches the exception and records it as a failure, while
    // here it is the expected result.
    m_dataset = std::make_unique<Dataset>();
    m_dataset->setTable(m_database->connection(), u"Mechs"_s, {u"Name"_s, u"Era"_s});
    try {
        m_dataset->open();
        QFAIL("a table without a needed column must not open");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.message(), u"Table Mechs lacks the column Era"_s);
    }
    QCOMPARE(m_dataset->state(), Dataset::State::Inactive);
    // After the failed open, reading a field still gives an empty string, so a window drawing
    // itself does not run into a second error.
    QCOMPARE(m_dataset->text(u"Name"_s), QString());
}

// Starts the tests with a QCoreApplication, which provides the event loop the key batches need
// without a display. The moc file is included below because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_Dataset)
#include "tst_dataset.moc"
