#include "model/NumberFormat.h"
#include "model/Summary.h"
#include "store/Dataset.h"
#include "store/SearchText.h"
#include "store/StarterData.h"
#include "support/ScriptedPrompter.h"
#include "support/WindowFixture.h"
#include "ui/main/DesignWindows.h"
#include "ui/main/TfrmMain.h"
#include "ui/sheet/RecordSheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

#include <unistd.h>

using namespace Qt::StringLiterals;

// The real main window on the offscreen platform, on a starter database in a
// temporary folder: navigators, the edit model, searches and the question
// that protects unsaved work, driven the way a person drives them.
class tst_MainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startupOpensConfigurationAndDatabase();
    void titleWindowComesFirst();
    void navigatorsMoveThroughDesigns();
    void newDesignStartsFromDefaultsAndPosts();
    void editThenCancelRestores();
    void editStateAndStoreInWords_data();
    void editStateAndStoreInWords();
    void browsingRefusesInput();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void searchTrimsAndFilters();
    void searchRefusesControlCharacters_data();
    void searchRefusesControlCharacters();
    void searchBoxesStopAtTheLongestSearch_data();
    void searchBoxesStopAtTheLongestSearch();
    void unsavedWorkIsNeverDroppedSilently_data();
    void unsavedWorkIsNeverDroppedSilently();
    void designChangedElsewhereIsAsked_data();
    void designChangedElsewhereIsAsked();
    void openFailureShowsErrorAndEmptyWindow_data();
    void openFailureShowsErrorAndEmptyWindow();
    void databaseOpensOnTheNextTry_data();
    void databaseOpensOnTheNextTry();
    void unreadableDesignIsNotEdited();
    void designDeletedElsewhereIsAsked_data();
    void designDeletedElsewhereIsAsked();
    void readOnlyDatabaseIsBrowsedOnly();
    void hintsAndResize();
    void exportRecordSheet_data();
    void exportRecordSheet();
    void printsTheSheetAsShown_data();
    void printsTheSheetAsShown();

private:
    // Makes the windows on database, not shown yet.
    void open(const QString &database, bool showsTitle);
    void start(const QString &database = QString());
    void stop();
    QAbstractButton *navButton(const char *navigator, const char *button);
    void click(const char *navigator, const char *button);
    int storedDesigns();
    QString storedName(const QString &like);
    // A second connection to the test database: the simulator or another designer.
    [[nodiscard]] bool elsewhere(const QString &sql, const QVariantList &values = {});
    QWidget *problemBar(const char *name);
    // The words the status bar keeps on the design's state, and its passing message.
    QString editState();
    QString said() { return m_window->statusBar()->currentMessage(); }

    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_databasePath;
    ScriptedPrompter m_prompter;
    std::unique_ptr<DesignWindows> m_windows;
    // The main window of m_windows.
    TfrmMain *m_window = nullptr;
};

void tst_MainWindow::init()
{
    useFormFont();
    m_folder = std::make_unique<QTemporaryDir>();
    m_databasePath = m_folder->filePath(u"designs.sqlite"_s);
    initDatabase(m_databasePath);
    m_prompter.clear();
}

void tst_MainWindow::cleanup()
{
    stop();
    m_folder.reset();
}

void tst_MainWindow::stop()
{
    m_window = nullptr;
    m_windows.reset();
}

void tst_MainWindow::open(const QString &database, bool showsTitle)
{
    m_windows = std::make_unique<DesignWindows>(
        m_prompter, database,
        DesignWindows::Options{.showsTitle = showsTitle,
                               .configPath = m_folder->filePath(u"Kalvoran.INI"_s),
                               .settingsPath = {}});
    m_window = &m_windows->main();
}

void tst_MainWindow::start(const QString &database)
{
    open(database.isNull() ? m_databasePath : database, false);
    m_windows->show();
    // FormShow runs once the event loop has shown the window.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->sqlMechs().isOpen() || !m_prompter.asked().isEmpty(), 30000);
    QTest::qWait(0);
}

QAbstractButton *tst_MainWindow::navButton(const char *navigator, const char *button)
{
    auto *nav = m_window->findChild<QWidget *>(QString::fromLatin1(navigator));
    return nav ? nav->findChild<QAbstractButton *>(QString::fromLatin1(button)) : nullptr;
}

void tst_MainWindow::click(const char *navigator, const char *button)
{
    QAbstractButton *b = navButton(navigator, button);
    QVERIFY2(b, button);
    QVERIFY2(b->isEnabled(), button);
    QTest::mouseClick(b, Qt::LeftButton);
}

int tst_MainWindow::storedDesigns()
{
    QSqlQuery query(QSqlDatabase::database(u"KalvoranDB"_s));
    query.exec(u"SELECT COUNT(*) FROM Mechs"_s);
    query.next();
    return query.value(0).toInt();
}

QString tst_MainWindow::storedName(const QString &like)
{
    QSqlQuery query(QSqlDatabase::database(u"KalvoranDB"_s));
    query.prepare(u"SELECT Name FROM Mechs WHERE Name LIKE ?"_s);
    query.addBindValue(like);
    query.exec();
    return query.next() ? query.value(0).toString() : QString();
}

bool tst_MainWindow::elsewhere(const QString &sql, const QVariantList &values)
{
    bool done = false;
    QString error;
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"elsewhere"_s);
        other.setDatabaseName(m_databasePath);
        QSqlQuery query(other);
        if (other.open() && query.prepare(sql)) {
            for (const QVariant &value : values)
                query.addBindValue(value);
            done = query.exec();
        }
        error = query.lastError().text();
    }
    QSqlDatabase::removeDatabase(u"elsewhere"_s);
    if (!done)
        QTest::qFail(qPrintable(error + u" in "_s + sql), __FILE__, __LINE__);
    return done;
}

QWidget *tst_MainWindow::problemBar(const char *name)
{
    return m_window->findChild<QWidget *>(QString::fromLatin1(name));
}

QString tst_MainWindow::editState()
{
    auto *label = m_window->findChild<QLabel *>(u"lblEditState"_s);
    return label ? label->text() : u"(no lblEditState)"_s;
}

namespace {

const QString browsing = u"Browsing: Edit record (▲, F2) to change this design"_s;
const QString editing = u"Editing: ✓ or Ctrl+S stores, ✗ cancels"_s;

} // namespace

void tst_MainWindow::startupOpensConfigurationAndDatabase()
{
    start();
    QCOMPARE(m_prompter.texts(),
             QStringList{u"..\\Kalvoran.INI not found, default one created."_s});
    QVERIFY(QFile::exists(m_folder->filePath(u"Kalvoran.INI"_s)));
    QCOMPARE(m_window->windowTitle(), u"Zentrovar"_s);
    QCOMPARE(m_window->sqlMechs().state(), Dataset::State::Browse);
    QCOMPARE(m_window->sqlMechs().currentRow(), 0);

    auto *grid = m_window->findChild<QTableView *>(u"DBGrid1"_s);
    QCOMPARE(grid->model()->rowCount(), storedDesigns());
    QCOMPARE(grid->model()->headerData(2, Qt::Horizontal).toString(), u"Tons"_s);
    QCOMPARE(grid->currentIndex().row(), 0);
    // Only the navigators pop hints up; the list's cells carry no tool tips.
    QVERIFY(!grid->model()->index(0, 0).data(Qt::ToolTipRole).isValid());
    // The window opens centred on its screen (give or take the rounding of centres).
    const QPoint offCentre =
        m_window->geometry().center() - m_window->screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 4, qPrintable(QString::number(offCentre.x())));
    QCOMPARE(m_window->findChild<QLineEdit *>(u"edName"_s)->text(),
             m_window->sqlMechs().text(u"Name"_s));
    QVERIFY(!m_window->findChild<QAction *>(u"OptionManyMessages"_s)->isChecked());
    QVERIFY(m_window->findChild<QAction *>(u"Print1"_s)->isEnabled());

    // A second start finds the file and says nothing.
    stop();
    m_prompter.clear();
    start();
    QVERIFY(m_prompter.asked().isEmpty());
}

void tst_MainWindow::titleWindowComesFirst()
{
    open(m_databasePath, true);
    bool openWhileTitleShown = true;
    QTimer::singleShot(50, this, [&] {
        auto *title = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(title);
        openWhileTitleShown = m_window->sqlMechs().isOpen();
        QTest::mouseClick(title->findChild<QAbstractButton *>(u"ColorButton1"_s), Qt::LeftButton);
    });
    m_windows->show();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->sqlMechs().isOpen(), 30000);
    QVERIFY(!openWhileTitleShown);
}

void tst_MainWindow::navigatorsMoveThroughDesigns()
{
    start();
    Dataset &designs = m_window->sqlMechs();
    auto *name = m_window->findChild<QLineEdit *>(u"edName"_s);
    QVERIFY(!navButton("DBNavigatorSpec2", "nbPrior")->isEnabled());

    click("DBNavigatorSpec2", "nbNext");
    QCOMPARE(designs.currentRow(), 1);
    QCOMPARE(name->text(), designs.text(u"Name"_s));
    click("DBNavigatorSpec2", "nbJumpForward");
    QCOMPARE(designs.currentRow(), 5);
    click("DBNavigatorSpec2", "nbJumpBack");
    QCOMPARE(designs.currentRow(), 1);
    click("DBNavigatorSpec2", "nbLast");
    QCOMPARE(designs.currentRow(), designs.rowCount() - 1);
    QVERIFY(!navButton("DBNavigatorSpec2", "nbNext")->isEnabled());

    click("DBNavigatorSpec4", "nbSetBookmark");
    click("DBNavigatorSpec2", "nbFirst");
    click("DBNavigatorSpec4", "nbGotoBookmark");
    QCOMPARE(designs.currentRow(), designs.rowCount() - 1);

    // Clicking a row of the design list makes that design current.
    auto *grid = m_window->findChild<QTableView *>(u"DBGrid1"_s);
    grid->scrollTo(grid->model()->index(2, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(2, 0)).center());
    QCOMPARE(designs.currentRow(), 2);
    QCOMPARE(name->text(), designs.text(u"Name"_s));
}

void tst_MainWindow::newDesignStartsFromDefaultsAndPosts()
{
    start();
    const int before = storedDesigns();
    click("DBNavigatorSpec1", "nbInsert");
    Dataset &designs = m_window->sqlMechs();
    QCOMPARE(designs.state(), Dataset::State::Insert);
    QVERIFY(!designs.isModified());
    QCOMPARE(designs.text(u"Name"_s), u"New Mech"_s);
    QCOMPARE(designs.integer(u"MaxTonnage"_s), 75);
    QCOMPARE(designs.integer(u"ArmorCTr"_s), 12);
    QVERIFY(designs.value(u"InternalCT"_s).isNull());
    QVERIFY(designs.value(u"EndoSteel"_s).isNull());

    auto *name = m_window->findChild<QLineEdit *>(u"edName"_s);
    QCOMPARE(name->text(), u"New Mech"_s);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, u"Quillon"_s);
    QCOMPARE(designs.text(u"Name"_s), u"Quillon"_s);

    click("DBNavigatorSpec3", "nbPost");
    QCOMPARE(designs.state(), Dataset::State::Browse);
    QCOMPARE(storedDesigns(), before + 1);
    QCOMPARE(storedName(u"Quillon"_s), u"Quillon"_s);
    QCOMPARE(designs.text(u"Name"_s), u"Quillon"_s);
}

void tst_MainWindow::editThenCancelRestores()
{
    start();
    Dataset &designs = m_window->sqlMechs();
    const QString original = designs.text(u"Name"_s);
    click("DBNavigatorSpec1", "nbEdit");
    QCOMPARE(designs.state(), Dataset::State::Edit);
    auto *name = m_window->findChild<QLineEdit *>(u"edName"_s);
    name->setFocus();
    QTest::keyClicks(name, u" Mk II"_s);
    QCOMPARE(designs.text(u"Name"_s), original + u" Mk II"_s);

    click("DBNavigatorSpec3", "nbCancel");
    QCOMPARE(designs.state(), Dataset::State::Browse);
    QCOMPARE(name->text(), original);
    QCOMPARE(storedName(original + u"%"_s), original);
}

// The status bar says at all times whether a click can change the design,
// and after a store which design was stored; a gesture that stores nothing
// says nothing.
void tst_MainWindow::editStateAndStoreInWords_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<bool>("rename");
    QTest::addColumn<QString>("finish");
    QTest::addColumn<QString>("message");
    const QString stored = u"Stored “Newcomer NC-55”."_s;
    QTest::newRow("edit, post") << u"nbEdit"_s << true << u"DBNavigatorSpec3.nbPost"_s << stored;
    QTest::newRow("edit, next design stores it")
        << u"nbEdit"_s << true << u"DBNavigatorSpec2.nbNext"_s << stored;
    QTest::newRow("new design, post")
        << u"nbInsert"_s << true << u"DBNavigatorSpec3.nbPost"_s << stored;
    QTest::newRow("edit, cancel") << u"nbEdit"_s << true << u"DBNavigatorSpec3.nbCancel"_s
                                  << QString();
    QTest::newRow("unchanged edit, post")
        << u"nbEdit"_s << false << u"DBNavigatorSpec3.nbPost"_s << QString();
}

void tst_MainWindow::editStateAndStoreInWords()
{
    QFETCH(QString, begin);
    QFETCH(bool, rename);
    QFETCH(QString, finish);
    QFETCH(QString, message);
    start();
    QCOMPARE(editState(), browsing);
    click("DBNavigatorSpec1", qPrintable(begin));
    QCOMPARE(editState(), editing);
    if (rename) {
        auto *name = m_window->findChild<QLineEdit *>(u"edName"_s);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, u"Newcomer NC-55"_s);
    }
    click(qPrintable(finish.section(u'.', 0, 0)), qPrintable(finish.section(u'.', 1)));
    QCOMPARE(editState(), browsing);
    QCOMPARE(said(), message);
    QCOMPARE(storedName(u"Newcomer NC-55"_s).isEmpty(), message.isEmpty());
}

void tst_MainWindow::browsingRefusesInput()
{
    start();
    Dataset &designs = m_window->sqlMechs();
    const QString original = designs.text(u"Name"_s);
    auto *name = m_window->findChild<QLineEdit *>(u"edName"_s);
    name->setFocus();
    QTest::keyClicks(name, u"xyz"_s);
    QCOMPARE(name->text(), original);
    QCOMPARE(designs.text(u"Name"_s), original);
    QCOMPARE(designs.state(), Dataset::State::Browse);
    QVERIFY(m_prompter.texts().filter(u"Dataset"_s).isEmpty());
}

void tst_MainWindow::deleteAsksFirst_data()
{
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<int>("removed");
    QTest::newRow("OK deletes") << Prompter::Answer::Ok << 1;
    QTest::newRow("Cancel keeps") << Prompter::Answer::Cancel << 0;
}

void tst_MainWindow::deleteAsksFirst()
{
    QFETCH(Prompter::Answer, answer);
    QFETCH(int, removed);
    start();
    m_prompter.clear();
    const int before = storedDesigns();
    m_prompter.script(answer);
    click("DBNavigatorSpec1", "nbDelete");
    QCOMPARE(m_prompter.texts(), QStringList{u"Delete record?"_s});
    QCOMPARE(storedDesigns(), before - removed);
    QCOMPARE(m_window->sqlMechs().rowCount(), before - removed);

    // Ctrl+Delete in the design list asks the same.
    m_prompter.script(answer);
    auto *grid = m_window->findChild<QTableView *>(u"DBGrid1"_s);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(m_prompter.texts().count(u"Delete record?"_s), 2);
    QCOMPARE(storedDesigns(), before - 2 * removed);
}

void tst_MainWindow::searchTrimsAndFilters()
{
    start();
    const int all = storedDesigns();
    auto *box = m_window->findChild<QLineEdit *>(u"edSearch"_s);
    auto *button = m_window->findChild<QAbstractButton *>(u"cmdSearch"_s);
    const QString firstName = m_window->sqlMechs().text(u"Name"_s);

    box->setText(u"   "_s + firstName.left(3) + u"  "_s);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(box->text(), firstName.left(3));
    QVERIFY(m_window->sqlMechs().rowCount() >= 1);
    QVERIFY(m_window->sqlMechs().rowCount() < all);
    QCOMPARE(m_window->sqlMechs().text(u"Name"_s).left(3), firstName.left(3));

    box->setText(u"no design has this name"_s);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(m_window->sqlMechs().isEmpty());
    QCOMPARE(m_window->findChild<QLineEdit *>(u"edName"_s)->text(), QString());
    QCOMPARE(editState(), u"No design found: New record (+) starts one"_s);

    box->setText(u"   "_s);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(box->text(), QString());
    QCOMPARE(m_window->sqlMechs().rowCount(), all);
}

void tst_MainWindow::searchRefusesControlCharacters_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    const QString nul(QChar(0));
    const QString design = u"edSearch"_s;
    const QString equipment = u"edSearchEquipment"_s;
    // A NUL ends the pattern the engine sees: "Har<NUL>zzz" would find Harrow,
    // a lone NUL every row.
    QTest::newRow("design: NUL inside") << design << u"cmdSearch"_s << u"Har"_s + nul + u"zzz"_s;
    QTest::newRow("design: lone NUL") << design << u"cmdSearch"_s << nul;
    QTest::newRow("design: tab inside") << design << u"cmdSearch"_s << u"Har\trow"_s;
    QTest::newRow("equipment: NUL inside")
        << equipment << u"cmdSearchEquipment"_s << u"Las"_s + nul + u"zzz"_s;
    QTest::newRow("equipment: lone NUL") << equipment << u"cmdSearchEquipment"_s << nul;
    QTest::newRow("equipment: escape") << equipment << u"cmdSearchEquipment"_s << u"\x1b[0m"_s;
}

// A refused search changes nothing: not the box, not the lists, and an edit in
// progress is neither asked about nor left.
void tst_MainWindow::searchRefusesControlCharacters()
{
    QFETCH(QString, box);
    QFETCH(QString, button);
    QFETCH(QString, text);
    start();
    auto *designGrid = m_window->findChild<QTableView *>(u"DBGrid1"_s);
    auto *equipmentGrid = m_window->findChild<QTableView *>(u"DBGrid2"_s);
    const int designs = designGrid->model()->rowCount();
    const int items = equipmentGrid->model()->rowCount();
    click("DBNavigatorSpec1", "nbEdit");
    m_window->sqlMechs().setValue(u"Name"_s, u"Unsaved Work"_s);
    m_prompter.clear();

    auto *edit = m_window->findChild<QLineEdit *>(box);
    edit->setText(text);
    QTest::mouseClick(m_window->findChild<QAbstractButton *>(button), Qt::LeftButton);

    QCOMPARE(m_prompter.asked().size(), 1);
    const ScriptedPrompter::Asked refusal = m_prompter.asked().first();
    QCOMPARE(refusal.kind, u"message"_s);
    QCOMPARE(refusal.icon, Prompter::Icon::Warning);
    QCOMPARE(refusal.text, u"The search text may not contain control characters."_s);
    QCOMPARE(edit->text(), text);
    QCOMPARE(designGrid->model()->rowCount(), designs);
    QCOMPARE(equipmentGrid->model()->rowCount(), items);
    QVERIFY(m_window->sqlMechs().isEditing());
    QCOMPARE(m_window->sqlMechs().text(u"Name"_s), u"Unsaved Work"_s);
}

void tst_MainWindow::searchBoxesStopAtTheLongestSearch_data()
{
    QTest::addColumn<QString>("character");
    QTest::newRow("two UTF-8 bytes") << u"ü"_s;
    // Two UTF-16 units, one character.
    QTest::newRow("emoji") << u"\U0001F6E1"_s;
}

// SQLite refuses a LIKE pattern of 50,000 bytes ("ü" takes two): the boxes
// take no more than the store searches, so a pasted page of text still searches.
void tst_MainWindow::searchBoxesStopAtTheLongestSearch()
{
    QFETCH(QString, character);
    start();
    m_prompter.clear();
    const QString pasted = character.repeated(50001);
    for (const auto &[box, button] : {std::pair(u"edSearch"_s, u"cmdSearch"_s),
                                      std::pair(u"edSearchEquipment"_s, u"cmdSearchEquipment"_s)}) {
        auto *edit = m_window->findChild<QLineEdit *>(box);
        edit->setText(pasted);
        QCOMPARE(edit->text(), character.repeated(MaxSearchLength));
        QTest::mouseClick(m_window->findChild<QAbstractButton *>(button), Qt::LeftButton);
        QVERIFY2(m_prompter.asked().isEmpty(), qPrintable(m_prompter.texts().join(u'\n')));
    }
    QVERIFY(m_window->sqlMechs().isEmpty());
    QCOMPARE(m_window->findChild<QTableView *>(u"DBGrid2"_s)->model()->rowCount(), 0);
}

// Closing and a search ask; a move to another design stores, as a post would.
enum class Leave { Close, Search, NextDesign, PickInList };

void tst_MainWindow::unsavedWorkIsNeverDroppedSilently_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<bool>("modify");
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("stillEditing");
    using A = Prompter::Answer;
    for (const Leave leave : {Leave::Close, Leave::Search}) {
        const char *how = leave == Leave::Close ? "close" : "search";
        QTest::addRow("%s, Store", how) << leave << true << A::Store << true << true << false;
        QTest::addRow("%s, Discard", how) << leave << true << A::Discard << true << false << false;
        QTest::addRow("%s, Cancel", how) << leave << true << A::Cancel << true << false << true;
        QTest::addRow("%s, unmodified", how)
            << leave << false << A::Cancel << false << false << false;
    }
    for (const Leave leave : {Leave::NextDesign, Leave::PickInList}) {
        const char *how = leave == Leave::NextDesign ? "next design" : "pick in the list";
        QTest::addRow("%s, modified", how) << leave << true << A::Cancel << false << true << false;
        QTest::addRow("%s, unmodified", how)
            << leave << false << A::Cancel << false << false << false;
    }
}

void tst_MainWindow::unsavedWorkIsNeverDroppedSilently()
{
    QFETCH(Leave, leave);
    QFETCH(bool, modify);
    QFETCH(Prompter::Answer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, stored);
    QFETCH(bool, stillEditing);
    start();
    m_prompter.clear();
    Dataset &designs = m_window->sqlMechs();
    click("DBNavigatorSpec1", "nbEdit");
    if (modify)
        designs.setValue(u"Name"_s, u"Unsaved Work"_s);

    m_prompter.script(answer);
    if (leave == Leave::Close) {
        QVERIFY(m_window->isVisible());
        m_window->findChild<QAction *>(u"Quit1"_s)->trigger();
        QCOMPARE(m_window->isVisible(), stillEditing);
    } else if (leave == Leave::Search) {
        QTest::mouseClick(m_window->findChild<QAbstractButton *>(u"cmdSearch"_s), Qt::LeftButton);
    } else if (leave == Leave::NextDesign) {
        click("DBNavigatorSpec1", "nbNext");
    } else {
        auto *grid = m_window->findChild<QTableView *>(u"DBGrid1"_s);
        grid->setCurrentIndex(grid->model()->index(designs.currentRow() + 2, 0));
    }

    QCOMPARE(m_prompter.asked().size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(m_prompter.asked().first().kind, u"storeOrDiscard"_s);
    QCOMPARE(storedName(u"Unsaved Work"_s).isEmpty(), !stored);
    // A closed window ends the program: an unmodified edit simply goes with it.
    if (leave != Leave::Close || stillEditing)
        QCOMPARE(designs.isEditing(), stillEditing);
    if (leave == Leave::NextDesign || leave == Leave::PickInList)
        QCOMPARE(designs.currentRow(), leave == Leave::NextDesign ? 1 : 2);
    if (stillEditing)
        QCOMPARE(designs.text(u"Name"_s), u"Unsaved Work"_s);
}

enum class Store { PostButton, CloseWindow };

void tst_MainWindow::designChangedElsewhereIsAsked_data()
{
    QTest::addColumn<Store>("how");
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("shownName");
    QTest::addColumn<bool>("stillEditing");
    QTest::addColumn<bool>("open");
    using A = Prompter::Answer;
    const QStringList post{u"changedElsewhere"_s};
    const QStringList close{u"storeOrDiscard"_s, u"changedElsewhere"_s};
    QTest::newRow("post, overwrite")
        << Store::PostButton << A::Overwrite << post << u"Mine"_s << u"Mine"_s << false << true;
    QTest::newRow("post, reload") << Store::PostButton << A::Reload << post << u"Theirs"_s
                                  << u"Theirs"_s << false << true;
    QTest::newRow("post, cancel") << Store::PostButton << A::Cancel << post << u"Theirs"_s
                                  << u"Mine"_s << true << true;
    // Keeping the edit keeps the window: closing it would lose the edit after all.
    QTest::newRow("close, store, cancel")
        << Store::CloseWindow << A::Cancel << close << u"Theirs"_s << u"Mine"_s << true << true;
    QTest::newRow("close, store, overwrite")
        << Store::CloseWindow << A::Overwrite << close << u"Mine"_s << u"Mine"_s << false << false;
}

void tst_MainWindow::designChangedElsewhereIsAsked()
{
    QFETCH(Store, how);
    QFETCH(Prompter::Answer, answer);
    QFETCH(QStringList, asked);
    QFETCH(QString, storedName);
    QFETCH(QString, shownName);
    QFETCH(bool, stillEditing);
    QFETCH(bool, open);
    start();
    m_prompter.clear();
    Dataset &designs = m_window->sqlMechs();
    const qint64 key = designs.currentKey().value_or(-1);
    click("DBNavigatorSpec1", "nbEdit");
    auto *name = m_window->findChild<QLineEdit *>(u"edName"_s);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, u"Mine"_s);

    // The simulator, or another designer, renames the design meanwhile.
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"elsewhere"_s);
        other.setDatabaseName(m_databasePath);
        QVERIFY(other.open());
        QSqlQuery rename(other);
        QVERIFY(rename.prepare(u"UPDATE Mechs SET Name = 'Theirs' WHERE MechID = ?"_s));
        rename.addBindValue(key);
        QVERIFY(rename.exec());
    }
    QSqlDatabase::removeDatabase(u"elsewhere"_s);

    if (how == Store::PostButton) {
        m_prompter.script(answer);
        click("DBNavigatorSpec3", "nbPost");
    } else {
        m_prompter.script(Prompter::Answer::Store);
        m_prompter.script(answer);
        m_window->findChild<QAction *>(u"Quit1"_s)->trigger();
    }

    QStringList kinds;
    for (const ScriptedPrompter::Asked &question : m_prompter.asked())
        kinds.append(question.kind);
    QCOMPARE(kinds, asked);
    // Only a store that wrote the design says it stored it.
    if (open)
        QCOMPARE(said(), storedName == u"Mine" ? u"Stored “Mine”."_s : QString());
    QCOMPARE(m_prompter.asked().last().caption, u"Zentrovarer"_s);
    QCOMPARE(m_prompter.asked().last().text,
             u"The design was changed elsewhere since you started editing it."_s);
    QCOMPARE(m_window->isVisible(), open);
    QCOMPARE(designs.isEditing(), stillEditing);
    if (open)
        QCOMPARE(name->text(), shownName);
    QSqlQuery stored(QSqlDatabase::database(u"KalvoranDB"_s));
    QVERIFY(stored.prepare(u"SELECT Name FROM Mechs WHERE MechID = ?"_s));
    stored.addBindValue(key);
    QVERIFY(stored.exec() && stored.next());
    QCOMPARE(stored.value(0).toString(), storedName);
}

void tst_MainWindow::openFailureShowsErrorAndEmptyWindow_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << u"missing.sqlite"_s << u"does not exist"_s;
    QTest::newRow("not a database") << u"garbage.sqlite"_s << u"not a database"_s;
    QTest::newRow("table lacks a column") << u"old.sqlite"_s << u"lacks the column"_s;
    QTest::newRow("server down") << u"postgresql://designer:s3cret@127.0.0.1:1/kalvoran"_s
                                 << u"127.0.0.1"_s;
}

void tst_MainWindow::openFailureShowsErrorAndEmptyWindow()
{
    QFETCH(QString, database);
    QFETCH(QString, message);
    QString value = database;
    if (!database.startsWith(u"postgresql"_s))
        value = m_folder->filePath(database);
    if (database == u"garbage.sqlite") {
        QFile file(value);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x5a'));
    } else if (database == u"old.sqlite") {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"old"_s);
        db.setDatabaseName(value);
        QVERIFY(db.open());
        QSqlQuery(db).exec(u"CREATE TABLE Mechs (Name TEXT, Era TEXT)"_s);
        QSqlQuery equipment(db);
        QVERIFY(equipment.exec(u"ATTACH DATABASE '%1' AS starter"_s.arg(m_databasePath)));
        QVERIFY(equipment.exec(u"CREATE TABLE Equipment AS SELECT * FROM starter.Equipment"_s));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"old"_s);
    }

    start(value);
    QTRY_VERIFY_WITH_TIMEOUT(!m_prompter.asked().isEmpty(), 30000);
    const ScriptedPrompter::Asked error = m_prompter.asked().last();
    QCOMPARE(error.icon, Prompter::Icon::Error);
    QCOMPARE(error.caption, u"Zentrovarer"_s);
    QVERIFY2(error.text.contains(message), qPrintable(error.text));
    QVERIFY(error.text.endsWith(u'.'));
    QVERIFY2(!error.text.contains(u"s3cret"_s), qPrintable(error.text));

    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->sqlMechs().isOpen());
    QCOMPARE(m_window->findChild<QTableView *>(u"DBGrid1"_s)->model()->rowCount(), 0);
    // A navigator says why it cannot move, rather than stay dead.
    m_prompter.clear();
    click("DBNavigatorSpec2", "nbNext");
    QCOMPARE(m_prompter.asked().size(), 1);
    QVERIFY2(m_prompter.asked().first().text.startsWith(error.text),
             qPrintable(m_prompter.asked().first().text));
    QVERIFY(!m_window->sqlMechs().isOpen());
}

void tst_MainWindow::databaseOpensOnTheNextTry_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("try again") << u"cmdTryAgain"_s;
    QTest::newRow("a search") << u"cmdSearch"_s;
}

// A database that could not be opened at start (a server that was down, a
// file not there yet) is opened by the next try, without a restart.
void tst_MainWindow::databaseOpensOnTheNextTry()
{
    QFETCH(QString, how);
    m_databasePath = m_folder->filePath(u"later.sqlite"_s);
    start(m_databasePath);
    QTRY_VERIFY_WITH_TIMEOUT(!m_prompter.asked().isEmpty(), 30000);
    QVERIFY(!m_window->sqlMechs().isOpen());
    auto *problem = qobject_cast<QLabel *>(problemBar("lblProblem"));
    QVERIFY(problem);
    QVERIFY(problem->isVisible());
    QVERIFY2(problem->text().contains(u"does not exist"_s), qPrintable(problem->text()));
    QVERIFY(problemBar("cmdTryAgain")->isVisible());
    QCOMPARE(editState(), u"No database open"_s);

    initDatabase(m_databasePath);
    m_prompter.clear();
    QTest::mouseClick(m_window->findChild<QAbstractButton *>(how), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList());
    QVERIFY(m_window->sqlMechs().isOpen());
    QVERIFY(!m_window->sqlMechs().text(u"Name"_s).isEmpty());
    QCOMPARE(m_window->findChild<QLineEdit *>(u"edName"_s)->text(),
             m_window->sqlMechs().text(u"Name"_s));
    QVERIFY(!problem->isVisible());
    QVERIFY(!problemBar("cmdTryAgain")->isVisible());
    QVERIFY(navButton("DBNavigatorSpec1", "nbEdit")->isEnabled());
    QCOMPARE(editState(), browsing);
    // The navigators act again, and follow the rows: nothing before the first.
    QVERIFY(!navButton("DBNavigatorSpec2", "nbPrior")->isEnabled());
    click("DBNavigatorSpec2", "nbNext");
    QCOMPARE(m_window->sqlMechs().currentRow(), 1);
    QCOMPARE(m_prompter.texts(), QStringList());
}

// A design another program keeps locked past the busy wait shows as an
// empty design that cannot be edited, with the reason and "Try again", and
// is never given the values of the design shown before it.
void tst_MainWindow::unreadableDesignIsNotEdited()
{
    start();
    auto *name = m_window->findChild<QLineEdit *>(u"edName"_s);
    const QString first = name->text();
    QVERIFY(!first.isEmpty());
    m_prompter.clear();

    QSqlDatabase holder = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"holder"_s);
    holder.setDatabaseName(m_databasePath);
    QVERIFY(holder.open());
    {
        QSqlQuery lock(holder);
        QVERIFY(lock.exec(u"BEGIN EXCLUSIVE"_s));
        click("DBNavigatorSpec2", "nbNext");
        QCOMPARE(m_prompter.texts(), QStringList{u"Cannot read the design: database is locked."_s});
        QCOMPARE(name->text(), QString());
        QVERIFY(!navButton("DBNavigatorSpec1", "nbEdit")->isEnabled());
        auto *problem = qobject_cast<QLabel *>(problemBar("lblProblem"));
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(), u"Cannot read the design: database is locked"_s);
        QVERIFY(problemBar("cmdTryAgain")->isVisible());
        QVERIFY(lock.exec(u"ROLLBACK"_s));
    }
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(u"holder"_s);

    m_prompter.clear();
    QTest::mouseClick(m_window->findChild<QAbstractButton *>(u"cmdTryAgain"_s), Qt::LeftButton);
    QCOMPARE(m_prompter.texts(), QStringList());
    QVERIFY(!name->text().isEmpty());
    QVERIFY(name->text() != first);
    QCOMPARE(name->text(), m_window->sqlMechs().text(u"Name"_s));
    QVERIFY(!problemBar("lblProblem")->isVisible());
    QVERIFY(!problemBar("cmdTryAgain")->isVisible());
    QVERIFY(navButton("DBNavigatorSpec1", "nbEdit")->isEnabled());
}

void tst_MainWindow::designDeletedElsewhereIsAsked_data()
{
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<QString>("storedMine");
    QTest::newRow("store as a new design") << Prompter::Answer::StoreAsNew << 0 << u"Mine"_s;
    QTest::newRow("discard my changes") << Prompter::Answer::Discard << -1 << QString();
}

void tst_MainWindow::designDeletedElsewhereIsAsked()
{
    QFETCH(Prompter::Answer, answer);
    QFETCH(int, rowsAfter);
    QFETCH(QString, storedMine);
    start();
    Dataset &designs = m_window->sqlMechs();
    auto *list = m_window->findChild<QTableView *>(u"DBGrid1"_s);
    const int rows = list->model()->rowCount();
    const int stored = storedDesigns();
    const qint64 key = designs.currentKey().value_or(-1);
    click("DBNavigatorSpec1", "nbEdit");
    auto *name = m_window->findChild<QLineEdit *>(u"edName"_s);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, u"Mine"_s);
    QVERIFY(elsewhere(u"DELETE FROM Mechs WHERE MechID = ?"_s, {key}));

    m_prompter.clear();
    m_prompter.script(answer);
    click("DBNavigatorSpec3", "nbPost");

    QCOMPARE(m_prompter.asked().size(), 1);
    QCOMPARE(m_prompter.asked().first().kind, u"deletedElsewhere"_s);
    QCOMPARE(m_prompter.asked().first().text, u"The design was deleted elsewhere."_s);
    QVERIFY(!designs.isEditing());
    QCOMPARE(list->model()->rowCount(), rows + rowsAfter);
    QCOMPARE(storedDesigns(), stored + rowsAfter);
    QCOMPARE(storedName(u"Mine"_s), storedMine);
    QCOMPARE(name->text(), designs.text(u"Name"_s));
    QCOMPARE(name->text() == u"Mine"_s, !storedMine.isEmpty());
    QVERIFY(designs.currentKey() != std::optional<qint64>(key));
}

// A database file that cannot be written (for root, only a read-only file
// system refuses a write) is said to be read-only once, and nothing can be
// edited.
void tst_MainWindow::readOnlyDatabaseIsBrowsedOnly()
{
    const QString folder = m_folder->filePath(u"shelf"_s);
    QVERIFY(QDir().mkpath(folder));
    m_databasePath = folder + u"/designs.sqlite"_s;
    initDatabase(m_databasePath);
    QString mount = folder;
    std::function<void()> restore = [] {};
    if (::geteuid() != 0) {
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(m_databasePath, readable));
        QVERIFY(QFile::setPermissions(folder, readable | QFile::ExeOwner));
        restore = [this, folder] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
    } else {
        mount = m_folder->filePath(u"read-only"_s);
        QVERIFY(QDir().mkpath(mount));
        const auto run = [](const QStringList &arguments) {
            return QProcess::execute(u"mount"_s, arguments) == 0;
        };
        if (!run({u"--bind"_s, folder, mount}))
            QSKIP("a read-only view of a folder needs a bind mount");
        restore = [mount] { QProcess::execute(u"umount"_s, {mount}); };
        if (!run({u"-o"_s, u"remount,bind,ro"_s, mount})) {
            restore();
            QSKIP("the bind mount cannot be made read-only here");
        }
    }
    const auto undo = qScopeGuard([&] {
        stop();
        restore();
    });

    start(mount + u"/designs.sqlite"_s);
    const QString said = u" is read-only: designs can be browsed, not changed."_s;
    const auto saidReadOnly = [&] {
        const QStringList texts = m_prompter.texts();
        return std::count_if(texts.cbegin(), texts.cend(),
                             [&](const QString &text) { return text.endsWith(said); });
    };
    QTRY_COMPARE_WITH_TIMEOUT(saidReadOnly(), 1, 30000);
    QVERIFY(m_window->sqlMechs().isOpen());
    QCOMPARE(qobject_cast<QLabel *>(problemBar("lblProblem"))->text(),
             u"Read-only: designs can be browsed, not changed"_s);
    QVERIFY(problemBar("lblProblem")->isVisible());
    QVERIFY(!problemBar("cmdTryAgain")->isVisible());
    for (const char *button : {"nbInsert", "nbDelete", "nbEdit"})
        QVERIFY2(!navButton("DBNavigatorSpec1", button)->isEnabled(), button);
    QVERIFY(navButton("DBNavigatorSpec2", "nbNext")->isEnabled());
    // Designs leave as files; none come in.
    QVERIFY(m_window->findChild<QAction *>(u"ExportDesign1"_s)->isEnabled());
    QVERIFY(!m_window->findChild<QAction *>(u"ImportDesigns1"_s)->isEnabled());
    // Not the usual invitation to "Edit record", which is unavailable.
    QCOMPARE(editState(), u"Browsing: the database is read-only"_s);
}

void tst_MainWindow::hintsAndResize()
{
    start();
    auto *panel = m_window->findChild<QLabel *>(u"StatusBarPanel1"_s);
    QCOMPARE(panel->text(), u"Hint"_s);
    QVERIFY2(panel->mapTo(m_window, QPoint()).x() < 10, "the hint panel starts at the left");
    auto *spin = m_window->findChild<QWidget *>(u"spnWalking"_s);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(spin, &enter);
    QCOMPARE(panel->text(),
             u"The Mechs walking speed. Determines the size of the engine and depends on its "
             "weight. (Options Menu)"_s);

    // A long hint is shown whole once the window leaves room for it, the
    // problem and the edit state still beside it.
    m_window->resize(1600, 594);
    QString longHint = u"A long hint"_s;
    while (panel->fontMetrics().horizontalAdvance(longHint) < 600)
        longHint += u", and more of it"_s;
    spin->setProperty("hint", longHint);
    QApplication::sendEvent(spin, &enter);
    QCOMPARE(panel->text(), longHint);
    QTRY_VERIFY2(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(longHint),
                 qPrintable(QString::number(panel->contentsRect().width())));
    auto *state = m_window->findChild<QLabel *>(u"lblEditState"_s);
    QVERIFY(state->isVisible());
    QVERIFY(panel->geometry().right() < state->geometry().left());
    m_window->resize(800, 594);

    auto *scroll = m_window->findChild<QScrollArea *>(u"ScrollBox1"_s);
    m_window->resize(800, 300);
    QTRY_COMPARE(scroll->height(), 63);
    m_window->resize(800, 180);
    QTest::qWait(20);
    QCOMPARE(scroll->height(), 63);
}

void tst_MainWindow::exportRecordSheet_data()
{
    // The path the file question is answered with (%dir: the test's folder;
    // none: cancelled), whether the sheet is written, and the error shown.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message");
    QTest::newRow("a file chosen")
        << u"%dir/sheet.pdf"_s << true << QString() << u"Record sheet written to %dir/sheet.pdf."_s;
    QTest::newRow("cancelled") << QString() << false << QString() << QString();
    QTest::newRow("folder missing")
        << u"%dir/missing/sheet.pdf"_s << false << u"Cannot write the record sheet"_s << QString();
}

void tst_MainWindow::exportRecordSheet()
{
    QFETCH(QString, answer);
    QFETCH(bool, written);
    QFETCH(QString, error);
    QFETCH(QString, message);
    if (written && QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL("pdftotext (poppler-utils) is missing");
        QSKIP("pdftotext (poppler-utils) is not installed");
    }
    start();
    auto *item = m_window->findChild<QAction *>(u"ExportRecordSheet1"_s);
    QVERIFY(item);
    QCOMPARE(item->text(), u"Export &Record Sheet..."_s);
    QVERIFY(item->isEnabled());
    // The files out of the database and into it stand together, before "Print".
    const QList<QAction *> files = m_window->findChild<QMenu *>(u"mnuFiles"_s)->actions();
    QStringList order;
    for (const QAction *action : files.mid(files.indexOf(item), 4))
        order.append(action->objectName());
    QCOMPARE(order, (QStringList{u"ExportRecordSheet1"_s, u"ExportDesign1"_s, u"ImportDesigns1"_s,
                                 u"Print1"_s}));

    // An edit not yet stored is on the sheet: it shows the window's design.
    click("DBNavigatorSpec1", "nbEdit");
    m_window->sqlMechs().setText(u"Name"_s, u"Unstored Quillfeather"_s);
    QVERIFY(m_window->weapons().count() > 0);
    const QString path = answer.replace(u"%dir"_s, m_folder->path());
    m_prompter.clear();
    if (!path.isEmpty())
        m_prompter.scriptFileName(path);
    item->trigger();

    const QList<ScriptedPrompter::Asked> asked = m_prompter.asked();
    QCOMPARE(asked.size(), error.isEmpty() ? 1 : 2);
    QCOMPARE(asked.first().kind, u"saveFileName"_s);
    QVERIFY2(asked.first().text.endsWith(u"/Unstored Quillfeather.pdf"_s),
             qPrintable(asked.first().text));
    if (!error.isEmpty()) {
        QCOMPARE(asked.last().icon, Prompter::Icon::Error);
        QVERIFY2(asked.last().text.contains(error), qPrintable(asked.last().text));
    }
    QCOMPARE(QFile::exists(path), written);
    QCOMPARE(said(), message.replace(u"%dir"_s, m_folder->path()));
    if (written) {
        QProcess extract;
        extract.start(u"pdftotext"_s, {path, u"-"_s});
        QVERIFY(extract.waitForFinished(30000));
        const QString text = QString::fromUtf8(extract.readAllStandardOutput()).simplified();
        QVERIFY2(text.contains(u"Unstored Quillfeather"_s), qPrintable(text));
        const WeaponList &weapons = m_window->weapons();
        for (int row = 0; row < weapons.count(); ++row) {
            const QString name =
                m_window->catalog().EquipmentName(weapons.cell(row, WeaponList::Code));
            QVERIFY2(text.contains(name), qPrintable(name + u" not in:\n"_s + text));
        }
    }
    m_window->sqlMechs().cancel();
}

void tst_MainWindow::printsTheSheetAsShown_data()
{
    // The paper of the printer the user prints on (-1: the print is
    // cancelled) and the paper the page is laid out for.
    QTest::addColumn<int>("printerPaper");
    QTest::addColumn<int>("laidOutFor");
    QTest::newRow("A4 printer") << int(QPageSize::A4) << int(SheetPaper::A4);
    QTest::newRow("Letter printer") << int(QPageSize::Letter) << int(SheetPaper::Letter);
    // Neither of the sheet's own: the A4 page, at the paper's top-left corner.
    QTest::newRow("A3 printer") << int(QPageSize::A3) << int(SheetPaper::A4);
    QTest::newRow("Legal printer") << int(QPageSize::Legal) << int(SheetPaper::A4);
    QTest::newRow("cancelled") << -1 << -1;
}

void tst_MainWindow::printsTheSheetAsShown()
{
    QFETCH(int, printerPaper);
    QFETCH(int, laidOutFor);
    start();
    auto *item = m_window->findChild<QAction *>(u"Print1"_s);
    QVERIFY(item);
    QCOMPARE(item->text(), u"&Print..."_s);
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));

    // An edit not yet stored is printed, as the export writes it.
    click("DBNavigatorSpec1", "nbEdit");
    m_window->sqlMechs().setText(u"Name"_s, u"Unstored Quillfeather"_s);
    QVERIFY(m_window->weapons().count() > 0);
    m_prompter.clear();
    const QPageSize printer(QPageSize::PageSizeId(printerPaper == -1 ? 0 : printerPaper));
    if (printerPaper != -1)
        m_prompter.scriptPrinter(printer);
    item->trigger();

    const QList<ScriptedPrompter::Asked> asked = m_prompter.asked();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, u"printPage"_s);
    QCOMPARE(asked.first().text, u"Unstored Quillfeather"_s);
    QCOMPARE(asked.first().paper, sheetPageSize(defaultSheetPaper(QLocale::system())).key());
    if (printerPaper == -1) {
        QVERIFY(m_prompter.printed().isEmpty());
        QCOMPARE(said(), QString());
    } else {
        QCOMPARE(m_prompter.printed().size(), 1);
        QCOMPARE(said(), u"Record sheet sent to the printer."_s);
        const Summary summary =
            computeSummary(m_window->sqlMechs(), m_window->weapons(), m_window->catalog(),
                           NumberFormat(m_window->locale()));
        const RecordSheet sheet(m_window->sqlMechs(), m_window->weapons(), m_window->criticals(),
                                summary, m_window->catalog());
        const auto laidOut = [&](SheetPaper paper) {
            return ScriptedPrompter::pagePicture(
                printer,
                [&](QPainter &painter, const QPageSize &) { sheet.paint(painter, paper); });
        };
        // The same picture as the sheet of the edited design, laid out for
        // that paper; where the two layouts differ, only the right one is.
        QVERIFY(m_prompter.printed().first() == laidOut(SheetPaper(laidOutFor)));
    }
    m_window->sqlMechs().cancel();
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
