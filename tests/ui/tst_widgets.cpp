/*
 * Checks the navigator, the spin button, the hint tracker and the bound edit controls by what they
 * do to a Dataset. Before each run init() fills a fresh Mechs table from the rows array and opens
 * the dataset on it; a test then takes its navigator from showNavigator() or its form from
 * makeForm(), or builds a small window of its own. Navigators and forms share m_prompter, which
 * records each question and message instead of opening a dialog that would hold the test. Results
 * are compared in the widget, in the dataset and, through stored(), in the table itself. Expected
 * values are looked up in rows by index, so its order must match the dataset's row order.
 */
#include "store/Dataset.h"
#include "store/StoreError.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabases.h"
#include "ui/widgets/DBComboBox.h"
#include "ui/widgets/DBEdit.h"
#include "ui/widgets/DBText.h"
#include "ui/widgets/DataControls.h"
#include "ui/widgets/HintTracker.h"
#include "ui/widgets/TDBCheckBoxNew.h"
#include "ui/widgets/TDBNavigatorSpec.h"
#include "ui/widgets/TSpinButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;
using Button = TDBNavigatorSpec::Button;
using Buttons = TDBNavigatorSpec::Buttons;

// These types travel as test data through addColumn() and QFETCH, which rely on Qt's meta-type
// system. The macro has to stand at global scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(Button)
Q_DECLARE_METATYPE(Buttons)
Q_DECLARE_METATYPE(Prompter::Answer)

namespace {

// Eight invented designs; MASC is NULL on the third, Crew is not a design field.
struct Row {
    const char *name;
    const char *era;
    int tons;
    // An invalid QVariant stands for NULL; init() turns it into a typed null before binding it.
    QVariant masc;
};
// Tests address these by index and count on the mix: MASC is true on 0, false on 1 and NULL on 2.
// Some also spell out the texts of the first three, so reordering or inserting a design here
// breaks expectations further down.
const Row rows[] = {
    {"Ashwalker", "3025", 20, 1},
    {"Brindle", "IS", 35, 0},
    {"Cobalt Heron", "Clan", 50, QVariant()},
    {"Dunmoor", "Varnholt", 55, 0},
    {"Emberjack", "NewTech", 65, 1},
    {"Fenwight", "IS", 75, 0},
    {"Gallowglass", "3025", 85, 0},
    {"Hollowcrest", "Clan", 100, 1},
};
// Follows the array, so a last row is written as RowCount - 1, here 7.
constexpr int RowCount = int(std::size(rows));

} // namespace

// The controls run against a real dataset on a real table, and are driven the
// way a user drives them: mouse clicks and key presses on shown widgets.
class tst_Widgets : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test calls the _data slot first, then runs the slot of the same name once per data row,
    // with init() and cleanup() around each run. No row sees what another did to the table.
    void navigatorMovesDataset_data();
    void navigatorMovesDataset();
    void navigatorFollowsDatasetState_data();
    void navigatorFollowsDatasetState();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void bookmarkEnablesGotoAndReturns();
    void visibleButtonsShareTheWidth_data();
    void visibleButtonsShareTheWidth();
    void buttonHints_data();
    void buttonHints();
    void refusedActionShowsEngineError_data();
    void refusedActionShowsEngineError();

    void spinButtonClickIsOneEvent_data();
    void spinButtonClickIsOneEvent();
    void spinButtonRepeatsWhileHeld();

    void hintOfNearestEnclosingControl_data();
    void hintOfNearestEnclosingControl();

    void controlsShowCurrentRow_data();
    void controlsShowCurrentRow();
    void browsedRowRefusesInput();
    void editingWritesEachControl();
    void afterClickSeesNewValue_data();
    void afterClickSeesNewValue();
    void afterClickMayTakeTheToggleBack();
    void afterClickErrorIsShown();
    void withoutHandlerValueWaits_data();
    void withoutHandlerValueWaits();

private:
    void exec(const QString &sql);
    QVariant stored(const QString &field, const QString &name);
    void showNavigator(TDBNavigatorSpec &navigator, int width = 229);
    // A form whose controls are bound by their "dataField" properties.
    struct Form {
        // Owns the controls below: makeForm() puts them into its layout, which makes them its
        // children, so the plain pointers are valid just as long as the Form. A test keeps its
        // Form in a local variable, so the controls are gone before cleanup() drops the dataset
        // they are bound to.
        QWidget window;
        DBEdit *name;
        DBEdit *crew;
        DBComboBox *era;
        DBText *tons;
        TDBCheckBoxNew *masc;
        TDBCheckBoxNew *tsm;
    };
    // Gives null when the window does not become active in time, so callers check the result
    // before they use it.
    std::unique_ptr<Form> makeForm();
    // On the indicator: a box takes clicks only there and on its text.
    static void clickBox(TDBCheckBoxNew *box)
    {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }

    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<Dataset> m_dataset;
    ScriptedPrompter m_prompter;
};

// A QVERIFY that fails in here keeps the test function from running, so tests can take an open
// dataset for granted.
void tst_Widgets::init()
{
    m_database = TestDatabase::create(u"sqlite"_s);
    QVERIFY(m_database);
    // The CHECK on MaxTonnage is there to be broken: refusedActionShowsEngineError() posts 250
    // against it. MechID is left out of the insert below, as SQLite numbers an INTEGER PRIMARY KEY
    // by itself.
    exec(u"CREATE TABLE Mechs (MechID INTEGER PRIMARY KEY, Name TEXT, Era TEXT, "
         "MaxTonnage INTEGER CHECK (MaxTonnage <= 100), MASC INTEGER, TSM INTEGER, "
         "Crew INTEGER)"_s);
    QSqlQuery insert(m_database->connection());
    // TSM is 0 and Crew is 1 on each row; browsedRowRefusesInput() and withoutHandlerValueWaits()
    // start from these values.
    QVERIFY(insert.prepare(u"INSERT INTO Mechs (Name, Era, MaxTonnage, MASC, TSM, Crew) "
                           "VALUES (?, ?, ?, ?, 0, 1)"_s));
    // The statement is prepared once and run per design. The values are bound by position, so
    // their order must be that of the question marks, and counting starts over after each exec().
    for (const Row &row : rows) {
        insert.addBindValue(QString::fromLatin1(row.name));
        insert.addBindValue(QString::fromLatin1(row.era));
        insert.addBindValue(row.tons);
        // A QVariant made from a type alone is a null int, which is stored as SQL NULL.
        insert.addBindValue(row.masc.isValid() ? row.masc : QVariant(QMetaType::fromType<int>()));
        QVERIFY(insert.exec());
    }
    // Opened only after the rows are in. Several tests call edit() without a moveTo() and count on
    // row 0 being the current one after open().
    m_dataset = std::make_unique<Dataset>();
    m_dataset->setTable(m_database->connection(), u"Mechs"_s);
    m_dataset->open();
    // One prompter serves all runs, so its record is emptied here; otherwise the checks on asked()
    // would count dialogs of an earlier run.
    m_prompter.clear();
}

void tst_Widgets::cleanup()
{
    // The dataset works on the database's connection, so it has to go first.
    m_dataset.reset();
    m_database.reset();
}

// A failure in here is recorded, but QVERIFY2 returns from this helper only and the calling test
// goes on.
void tst_Widgets::exec(const QString &sql)
{
    QSqlQuery query(m_database->connection());
    QVERIFY2(query.exec(sql), qPrintable(sql));
}

// Reads the table directly, past the dataset, to show what was really stored. No matching row
// gives an invalid QVariant, which deleteAsksFirst() uses to tell whether a design still exists; a
// NULL in a row that exists gives a valid but null one.
QVariant tst_Widgets::stored(const QString &field, const QString &name)
{
    QSqlQuery query(m_database->connection());
    // A column name cannot be bound as a value, so it is put into the text; the design's name is
    // bound.
    query.prepare(u"SELECT %1 FROM Mechs WHERE Name = ?"_s.arg(field));
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        return QVariant();
    return query.value(0);
}

// Wires the navigator to the dataset and the prompter before showing it. The jump size and the
// visible buttons are set by the caller beforehand, and the width matters to
// visibleButtonsShareTheWidth() alone.
void tst_Widgets::showNavigator(TDBNavigatorSpec &navigator, int width)
{
    navigator.setDataSource(m_dataset.get());
    navigator.setPrompter(&m_prompter);
    navigator.resize(width, 25);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
}

// ---- navigator ------------------------------------------------------------

void tst_Widgets::navigatorMovesDataset_data()
{
    QTest::addColumn<Button>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("jump");
    QTest::addColumn<int>("to");

    // Rows count from 0. The single-step buttons carry a jump of 4 as well, to show that it does
    // not touch them: prior goes from 5 to 4, not to 1. Jumps stop at the ends: 6 + 4 would be 10
    // and gives 7, 2 - 4 would be -2 and gives 0.
    QTest::newRow("first") << Button::First << 5 << 4 << 0;
    QTest::newRow("prior") << Button::Prior << 5 << 4 << 4;
    QTest::newRow("next") << Button::Next << 5 << 4 << 6;
    QTest::newRow("last") << Button::Last << 2 << 4 << RowCount - 1;
    QTest::newRow("jump back by jump") << Button::JumpBack << 5 << 4 << 1;
    QTest::newRow("jump forward by jump") << Button::JumpForward << 1 << 4 << 5;
    QTest::newRow("jump forward of 2") << Button::JumpForward << 1 << 2 << 3;
    QTest::newRow("jump forward stops at last") << Button::JumpForward << 6 << 4 << RowCount - 1;
    QTest::newRow("jump back stops at first") << Button::JumpBack << 2 << 4 << 0;
}

void tst_Widgets::navigatorMovesDataset()
{
    QFETCH(Button, button);
    QFETCH(int, from);
    QFETCH(int, jump);
    QFETCH(int, to);

    TDBNavigatorSpec navigator;
    navigator.setJump(jump);
    showNavigator(navigator);
    // Done after the navigator is shown, so it must notice the move by itself: on row 0, where the
    // dataset opens, First, JumpBack and Prior are disabled and a click on them would do nothing.
    m_dataset->moveTo(from);

    QTest::mouseClick(navigator.button(button), Qt::LeftButton);
    QCOMPARE(m_dataset->currentRow(), to);
    QCOMPARE(m_dataset->text(u"Name"_s), QString::fromLatin1(rows[to].name));
    QVERIFY(m_prompter.asked().isEmpty());
}

void tst_Widgets::navigatorFollowsDatasetState_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<Buttons>("enabled");

    // The sets are added up per situation. A middle row gives 3 + 3 + 5 = 11 enabled buttons out
    // of 14, leaving Post, Cancel and GotoBookmark disabled. GotoBookmark is in none of the sets
    // because this test sets no bookmark.
    const Buttons back = Button::First | Button::JumpBack | Button::Prior;
    const Buttons forward = Button::Next | Button::JumpForward | Button::Last;
    const Buttons browse =
        Button::Insert | Button::Delete | Button::Edit | Button::Refresh | Button::SetBookmark;
    // SetBookmark is left out here and added for the edited row alone, as an inserted row cannot
    // be bookmarked.
    const Buttons editing =
        Button::Insert | Button::Delete | Button::Post | Button::Cancel | Button::Refresh;

    QTest::newRow("first row") << u"first"_s << (forward | browse);
    QTest::newRow("middle row") << u"middle"_s << (back | forward | browse);
    QTest::newRow("last row") << u"last"_s << (back | browse);
    QTest::newRow("editing") << u"edit"_s << (back | forward | editing | Button::SetBookmark);
    // The new row counts last, and it has no key to remember yet.
    QTest::newRow("inserting") << u"insert"_s << (back | editing);
    // Edit on an empty result starts a new design.
    QTest::newRow("empty result") << u"empty"_s
                                  << Buttons(Button::Insert | Button::Edit | Button::Refresh);
    QTest::newRow("closed") << u"closed"_s << Buttons();
}

void tst_Widgets::navigatorFollowsDatasetState()
{
    QFETCH(QString, situation);
    QFETCH(Buttons, enabled);

    TDBNavigatorSpec navigator;
    showNavigator(navigator);
    // Starts away from both ends, so that going to the first row is a real change; from row 0 that
    // case could pass without the navigator reacting at all.
    m_dataset->moveTo(3);
    // The navigator must follow the dataset's signals, not only its own clicks.
    if (situation == u"first")
        m_dataset->first();
    else if (situation == u"middle")
        m_dataset->moveTo(4);
    else if (situation == u"last")
        m_dataset->last();
    else if (situation == u"edit")
        m_dataset->edit();
    else if (situation == u"insert")
        m_dataset->insert();
    else if (situation == u"empty") {
        // The filter matches no name. It takes effect with the open() that follows, which leaves
        // the dataset open but without rows, unlike the closed case.
        m_dataset->setFilter({{u"Name"_s}, u"no such design"_s});
        m_dataset->open();
    } else if (situation == u"closed")
        m_dataset->close();

    for (int i = 0; i < TDBNavigatorSpec::ButtonCount; ++i) {
        // Each button is one bit of the flags, so bit i names the i-th button. The check covers
        // disabled buttons as well as enabled ones.
        const Button which = Button(1 << i);
        QVERIFY2(navigator.button(which)->isEnabled() == enabled.testFlag(which),
                 qPrintable(navigator.button(which)->objectName()));
    }
}

void tst_Widgets::deleteAsksFirst_data()
{
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("ok deletes") << Prompter::Answer::Ok << true;
    QTest::newRow("cancel keeps") << Prompter::Answer::Cancel << false;
}

void tst_Widgets::deleteAsksFirst()
{
    QFETCH(Prompter::Answer, answer);
    QFETCH(bool, deleted);

    TDBNavigatorSpec navigator;
    showNavigator(navigator);
    m_dataset->moveTo(2);
    // The answer must be in place before the click, because the question is asked while the click
    // is being handled.
    m_prompter.script(answer);

    QTest::mouseClick(navigator.button(Button::Delete), Qt::LeftButton);

    QCOMPARE(m_prompter.asked().size(), 1);
    QCOMPARE(m_prompter.asked()[0].kind, u"confirm"_s);
    QCOMPARE(m_prompter.asked()[0].caption, applicationTitle());
    QCOMPARE(m_prompter.asked()[0].text, u"Delete record?"_s);
    // The table is asked as well as the dataset: a cancelled question must leave the row in both,
    // a confirmed one must remove it from both.
    QCOMPARE(stored(u"Name"_s, QString::fromLatin1(rows[2].name)).isValid(), !deleted);
    QCOMPARE(m_dataset->rowCount(), deleted ? RowCount - 1 : RowCount);
    // The row after the deleted one becomes current.
    QCOMPARE(m_dataset->text(u"Name"_s), QString::fromLatin1(rows[deleted ? 3 : 2].name));
}

void tst_Widgets::bookmarkEnablesGotoAndReturns()
{
    TDBNavigatorSpec navigator;
    showNavigator(navigator);
    QToolButton *gotoButton = navigator.button(Button::GotoBookmark);
    QVERIFY(!gotoButton->isEnabled());

    // The bookmark goes on Dunmoor at row 3. Removing row 0 moves Dunmoor to row 2 and puts
    // Emberjack on row 3, so a bookmark kept as a row number would land on the wrong design.
    m_dataset->moveTo(3);
    QTest::mouseClick(navigator.button(Button::SetBookmark), Qt::LeftButton);
    QVERIFY(gotoButton->isEnabled());

    // Deleting another row moves the remembered design to another row number.
    m_dataset->first();
    // Called on the dataset, this deletes without a question; asking is the navigator's part,
    // hence no prompt is expected at the end.
    m_dataset->remove();
    m_dataset->last();
    QTest::mouseClick(gotoButton, Qt::LeftButton);
    QCOMPARE(m_dataset->text(u"Name"_s), QString::fromLatin1(rows[3].name));
    QVERIFY(m_prompter.asked().isEmpty());
}

void tst_Widgets::visibleButtonsShareTheWidth_data()
{
    QTest::addColumn<Buttons>("visible");
    QTest::addColumn<int>("width");

    // None of the widths divides evenly. 229 over 14 buttons is 16 each with 5 pixels left, 229
    // over 6 is 38 with 1 left, 75 over 2 is 37 with 1 left and 115 over 3 is 38 with 1 left. The
    // leftover pixels have to be spread over the buttons.
    QTest::newRow("all fourteen") << TDBNavigatorSpec::AllButtons << 229;
    QTest::newRow("moves") << (Button::First | Button::JumpBack | Button::Prior | Button::Next |
                               Button::JumpForward | Button::Last)
                           << 229;
    QTest::newRow("bookmarks") << (Button::SetBookmark | Button::GotoBookmark) << 75;
    QTest::newRow("new, delete, edit") << (Button::Insert | Button::Delete | Button::Edit) << 115;
}

void tst_Widgets::visibleButtonsShareTheWidth()
{
    QFETCH(Buttons, visible);
    QFETCH(int, width);

    TDBNavigatorSpec navigator;
    navigator.setVisibleButtons(visible);
    showNavigator(navigator, width);

    // The number of set bits is the number of buttons that share the width.
    const int count = qPopulationCount(uint(visible.toInt()));
    // Where the next visible button has to begin. Hidden buttons do not advance it, so they must
    // leave no gap.
    int right = 0;
    for (int i = 0; i < TDBNavigatorSpec::ButtonCount; ++i) {
        const Button which = Button(1 << i);
        QToolButton *button = navigator.button(which);
        QCOMPARE(button->isVisible(), visible.testFlag(which));
        if (!button->isVisible())
            continue;
        // Left to right in the fixed order, edge to edge, none wider by more than a pixel.
        QCOMPARE(button->x(), right);
        QVERIFY2(qAbs(button->width() - width / count) <= 1, qPrintable(button->objectName()));
        // QRect::right() is the last pixel inside the button, hence the 1 to reach the next one's
        // left edge.
        right = button->geometry().right() + 1;
    }
    // Without this a strip that ends short of the navigator's right edge would still pass.
    QCOMPARE(right, width);
}

void tst_Widgets::buttonHints_data()
{
    QTest::addColumn<Button>("button");
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("hint");

    // The spellings are the program's own, typos included.
    QTest::newRow("first") << Button::First << u"nbFirst"_s << u"Beggining of file"_s;
    QTest::newRow("jump back") << Button::JumpBack << u"nbJumpBack"_s << u"Jump backward"_s;
    QTest::newRow("prior") << Button::Prior << u"nbPrior"_s << u"Previous record"_s;
    QTest::newRow("next") << Button::Next << u"nbNext"_s << u"Next record"_s;
    QTest::newRow("jump forward") << Button::JumpForward << u"nbJumpForward"_s << u"Jump forward"_s;
    QTest::newRow("last") << Button::Last << u"nbLast"_s << u"End of file"_s;
    QTest::newRow("insert") << Button::Insert << u"nbInsert"_s << u"New record"_s;
    QTest::newRow("delete") << Button::Delete << u"nbDelete"_s << u"Delete record"_s;
    QTest::newRow("edit") << Button::Edit << u"nbEdit"_s << u"Edit record"_s;
    QTest::newRow("post") << Button::Post << u"nbPost"_s << u"Post changes"_s;
    QTest::newRow("cancel") << Button::Cancel << u"nbCancel"_s << u"Cancel changes"_s;
    QTest::newRow("refresh") << Button::Refresh << u"nbRefresh"_s << u"Refresh file"_s;
    QTest::newRow("set bookmark") << Button::SetBookmark << u"nbSetBookmark"_s << u"Set Bookmark"_s;
    QTest::newRow("goto bookmark")
        << Button::GotoBookmark << u"nbGotoBookmark"_s << u"Goto Bookmark"_s;
}

void tst_Widgets::buttonHints()
{
    QFETCH(Button, button);
    QFETCH(QString, objectName);
    QFETCH(QString, hint);

    TDBNavigatorSpec navigator;
    QToolButton *found = navigator.findChild<QToolButton *>(objectName);
    // The object name and the flag must lead to the same button, since tst_undo.cpp names its
    // buttons to clickNav() by these object names.
    QCOMPARE(found, navigator.button(button));
    QCOMPARE(found->toolTip(), hint);
    QCOMPARE(found->toolTipDuration(), 10000);
    // The same text goes to the status bar.
    QCOMPARE(HintTracker::hintFor(found), hint);
}

void tst_Widgets::refusedActionShowsEngineError_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expectedText");

    // With no expected text, the test checks just the kind, icon, caption and closing full stop of
    // the message, not the engine's wording.
    QTest::newRow("post breaking a table rule") << u"post"_s << QString();
    QTest::newRow("goto a bookmark deleted elsewhere") << u"goto"_s << u"Record not found."_s;
}

void tst_Widgets::refusedActionShowsEngineError()
{
    QFETCH(QString, action);
    QFETCH(QString, expectedText);

    TDBNavigatorSpec navigator;
    showNavigator(navigator);
    m_dataset->moveTo(2);
    const QString name = QString::fromLatin1(rows[2].name);

    if (action == u"post") {
        QTest::mouseClick(navigator.button(Button::Edit), Qt::LeftButton);
        // Set on the dataset directly, which accepts it: the limit of 100 belongs to the table, so
        // the refusal comes with the post.
        m_dataset->setValue(u"MaxTonnage"_s, 250);
        QTest::mouseClick(navigator.button(Button::Post), Qt::LeftButton);
    } else {
        QTest::mouseClick(navigator.button(Button::SetBookmark), Qt::LeftButton);
        // Deletes the bookmarked row, rows[2], past the dataset. The refresh then makes the
        // dataset read the table again without it, so the bookmark has nothing left to find.
        exec(u"DELETE FROM Mechs WHERE Name = 'Cobalt Heron'"_s);
        QTest::mouseClick(navigator.button(Button::Refresh), Qt::LeftButton);
        // Gives a known position, so that the check for row 0 below shows that the failed goto
        // moved nothing.
        m_dataset->first();
        QTest::mouseClick(navigator.button(Button::GotoBookmark), Qt::LeftButton);
    }

    QCOMPARE(m_prompter.asked().size(), 1);
    const ScriptedPrompter::Asked &shown = m_prompter.asked()[0];
    QCOMPARE(shown.kind, u"message"_s);
    QCOMPARE(shown.icon, Prompter::Icon::Error);
    QCOMPARE(shown.caption, applicationTitle());
    QVERIFY(shown.text.endsWith(u'.'));
    if (!expectedText.isEmpty())
        QCOMPARE(shown.text, expectedText);

    if (action == u"post") {
        // Nothing changed: still editing, the edit kept, the table untouched.
        QCOMPARE(m_dataset->state(), Dataset::State::Edit);
        QCOMPARE(m_dataset->integer(u"MaxTonnage"_s), 250);
        QCOMPARE(stored(u"MaxTonnage"_s, name).toInt(), rows[2].tons);
        QVERIFY(navigator.button(Button::Post)->isEnabled());
    } else {
        QCOMPARE(m_dataset->currentRow(), 0);
    }
}

// ---- spin button ----------------------------------------------------------

void tst_Widgets::spinButtonClickIsOneEvent_data()
{
    QTest::addColumn<bool>("up");
    QTest::newRow("up") << true;
    QTest::newRow("down") << false;
}

void tst_Widgets::spinButtonClickIsOneEvent()
{
    QFETCH(bool, up);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Holds the focus during the click, so an arrow button that took it would be noticed.
    auto *edit = new QLineEdit(&window);
    auto *spin = new TSpinButton(&window);
    spin->setFixedSize(15, 20);
    layout->addWidget(edit);
    layout->addWidget(spin);
    window.show();
    window.activateWindow();
    // Qt gives keyboard focus only within an active window; before that focusWidget() would not
    // report the edit.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    QSignalSpy ups(spin, &TSpinButton::upClick);
    QSignalSpy downs(spin, &TSpinButton::downClick);
    QTest::mouseClick(up ? spin->upButton() : spin->downButton(), Qt::LeftButton);
    // Press and release together must count once, and the other arrow must stay silent.
    QCOMPARE(ups.size(), up ? 1 : 0);
    QCOMPARE(downs.size(), up ? 0 : 1);
    // Stepping a value leaves the cursor where it was.
    QCOMPARE(QApplication::focusWidget(), edit);
}

void tst_Widgets::spinButtonRepeatsWhileHeld()
{
    TSpinButton spin;
    spin.resize(15, 20);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    QSignalSpy ups(&spin, &TSpinButton::upClick);

    QElapsedTimer held;
    QTest::mousePress(spin.upButton(), Qt::LeftButton);
    held.start();
    // qWait() keeps the event loop running, so a repeat timer that started too early would show up
    // here.
    QTest::qWait(350);
    // Nothing repeats before 400 ms (a loaded machine may wait longer than asked).
    if (held.elapsed() < 380)
        QCOMPARE(ups.size(), 0);
    QTest::qWait(300);
    QTest::mouseRelease(spin.upButton(), Qt::LeftButton);
    const qint64 elapsed = held.elapsed();

    // Repeats at about 400, 500 and 600 ms, then the release itself. Coarse
    // timers may fire up to 5 % early, and any amount late.
    QVERIFY2(ups.size() > 1, qPrintable(QString::number(ups.size())));
    // 380 is 400 ms less 5 %, 95 is 100 ms less 5 %. The 2 stands for the first repeat and the
    // release; each further 95 ms allows one more. At 650 ms that is 2 + 270 / 95 = 4: repeats at
    // 400, 500 and 600, then the release. A slower machine gets a higher limit through the
    // measured time.
    QVERIFY2(ups.size() <= 2 + (elapsed - 380) / 95,
             qPrintable(u"%1 in %2 ms"_s.arg(ups.size()).arg(elapsed)));
}

// ---- hints ----------------------------------------------------------------

void tst_Widgets::hintOfNearestEnclosingControl_data()
{
    // The path lists the widgets the mouse visits in turn; the hint is the one expected after the
    // last of them.
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("hint");

    QTest::newRow("own hint") << QStringList{u"edit"_s} << u"Edit hint"_s;
    QTest::newRow("label takes the group's") << QStringList{u"label"_s} << u"Group hint"_s;
    QTest::newRow("nested control takes the group's")
        << QStringList{u"button"_s} << u"Group hint"_s;
    QTest::newRow("spin arrow takes the spin button's")
        << QStringList{u"arrow"_s} << u"Spin hint"_s;
    QTest::newRow("back from a child to its parent")
        << QStringList{u"edit"_s, u"group"_s} << u"Group hint"_s;
    QTest::newRow("hinted child to plain sibling")
        << QStringList{u"edit"_s, u"label"_s} << u"Group hint"_s;
    QTest::newRow("plain child to hinted sibling")
        << QStringList{u"button"_s, u"edit"_s} << u"Edit hint"_s;
    // Leaving a hinted control for a place without any hint has to clear the text, not keep the
    // old one.
    QTest::newRow("window without hint") << QStringList{u"edit"_s, u"window"_s} << QString();
}

void tst_Widgets::hintOfNearestEnclosingControl()
{
    QFETCH(QStringList, path);
    QFETCH(QString, hint);

    QWidget window;
    window.setObjectName(u"window"_s);
    window.resize(300, 220);
    auto *group = new QGroupBox(u"Group"_s, &window);
    group->setObjectName(u"group"_s);
    group->setProperty("hint", u"Group hint"_s);
    group->setGeometry(10, 10, 220, 170);
    auto *edit = new QLineEdit(group);
    edit->setObjectName(u"edit"_s);
    edit->setProperty("hint", u"Edit hint"_s);
    edit->setGeometry(10, 20, 100, 20);
    auto *label = new QLabel(u"Plain"_s, group);
    label->setObjectName(u"label"_s);
    label->setGeometry(10, 50, 100, 20);
    // The panel has no hint of its own, so the search for the button's hint must climb two levels
    // to reach the group.
    auto *panel = new QWidget(group);
    panel->setGeometry(10, 80, 150, 60);
    auto *button = new QPushButton(u"Go"_s, panel);
    button->setObjectName(u"button"_s);
    button->setGeometry(10, 10, 80, 25);
    auto *spin = new TSpinButton(group);
    spin->setProperty("hint", u"Spin hint"_s);
    spin->setGeometry(150, 20, 15, 30);
    spin->upButton()->setObjectName(u"arrow"_s);

    // Differs from the empty text, so the case that expects no hint passes only if the tracker
    // reported one.
    QString shown = u"(nothing yet)"_s;
    HintTracker tracker([&shown](const QString &text) { shown = text; });
    tracker.watch(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Every path starts on the window's bare corner: the mouse is left wherever
    // the previous test put it, and a window shown under it starts from there.
    const auto corner = [](QWidget *widget) {
        // In the window this is (297, 217), outside the group, which ends before (230, 180). In
        // the group it is (217, 167), outside the panel, which ends before (160, 140), and outside
        // the other children.
        return QPoint(widget->width() - 3, widget->height() - 3);
    };
    QTest::mouseMove(&window, corner(&window));
    for (const QString &name : std::as_const(path)) {
        // findChild() looks among the children only, so the window itself is picked separately.
        auto *target = name == u"window" ? &window : window.findChild<QWidget *>(name);
        QVERIFY(target);
        // Containers at a corner clear of their children, controls at their centre.
        const bool container = name == u"window" || name == u"group";
        QTest::mouseMove(target, container ? corner(target) : target->rect().center());
    }
    QCOMPARE(shown, hint);
}

// ---- data-aware controls --------------------------------------------------

std::unique_ptr<tst_Widgets::Form> tst_Widgets::makeForm()
{
    auto form = std::make_unique<Form>();
    auto *layout = new QVBoxLayout(&form->window);
    // Hands the control back with its own type, so that one helper fills all the differently typed
    // pointers. The property must be set here, before bindDataControls() runs, as the binding goes
    // by it.
    auto add = [&](auto *control, const char *field) {
        control->setProperty("dataField", QString::fromLatin1(field));
        layout->addWidget(control);
        return control;
    };
    form->name = add(new DBEdit, "Name");
    form->crew = add(new DBEdit, "Crew");
    // Admits whole numbers from 0 to 99. The edit is the validator's parent and deletes it.
    form->crew->setValidator(new QIntValidator(0, 99, form->crew));
    form->era = add(new DBComboBox, "Era");
    // The order matters: editingWritesEachControl() presses Down on "IS" and expects "Clan". The
    // box also has to take texts that are not in this list.
    form->era->addItems({u"3025"_s, u"IS"_s, u"Clan"_s, u"Varnholt"_s, u"NewTech"_s});
    form->tons = add(new DBText, "MaxTonnage");
    form->masc = add(new TDBCheckBoxNew, "MASC");
    form->masc->setText(u"MASC"_s);
    form->tsm = add(new TDBCheckBoxNew, "TSM");
    form->tsm->setText(u"TSM"_s);
    bindDataControls(&form->window, m_dataset.get(), &m_prompter);
    form->window.show();
    form->window.activateWindow();
    // Typing and focus changes need an active window. QVERIFY cannot be used in a function that
    // returns a value, so the failure goes back as null.
    if (!QTest::qWaitForWindowActive(&form->window))
        return nullptr;
    return form;
}

void tst_Widgets::controlsShowCurrentRow_data()
{
    // A row of -1 means the dataset is closed instead of moved. A non-empty storedEra is written
    // to the named design before the form is built.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("storedEra");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("era");
    QTest::addColumn<QString>("tons");
    QTest::addColumn<Qt::CheckState>("masc");

    QTest::newRow("true value") << 0 << QString() << u"Ashwalker"_s << u"3025"_s << u"20"_s
                                << Qt::Checked;
    QTest::newRow("false value") << 1 << QString() << u"Brindle"_s << u"IS"_s << u"35"_s
                                 << Qt::Unchecked;
    QTest::newRow("no value is greyed")
        << 2 << QString() << u"Cobalt Heron"_s << u"Clan"_s << u"50"_s << Qt::PartiallyChecked;
    QTest::newRow("era not in the list")
        << 1 << u"Frontier"_s << u"Brindle"_s << u"Frontier"_s << u"35"_s << Qt::Unchecked;
    QTest::newRow("closed") << -1 << QString() << QString() << QString() << QString()
                            << Qt::PartiallyChecked;
}

void tst_Widgets::controlsShowCurrentRow()
{
    QFETCH(int, row);
    QFETCH(QString, storedEra);
    QFETCH(QString, name);
    QFETCH(QString, era);
    QFETCH(QString, tons);
    QFETCH(Qt::CheckState, masc);

    if (!storedEra.isEmpty()) {
        QSqlQuery update(m_database->connection());
        QVERIFY(update.prepare(u"UPDATE Mechs SET Era = ? WHERE Name = ?"_s));
        update.addBindValue(storedEra);
        update.addBindValue(name);
        QVERIFY(update.exec());
        // The update went past the dataset, so it has to read the rows again before a control can
        // show the new era.
        m_dataset->refresh();
    }
    auto form = makeForm();
    QVERIFY(form);
    // The controls follow the dataset, however it moves.
    m_dataset->moveTo(4);
    if (row < 0)
        m_dataset->close();
    else
        m_dataset->moveTo(row);

    QCOMPARE(form->name->text(), name);
    QCOMPARE(form->era->currentText(), era);
    QCOMPARE(form->tons->text(), tons);
    QCOMPARE(form->masc->checkState(), masc);
    QVERIFY(form->name->isReadOnly());
    QVERIFY(m_prompter.asked().isEmpty());
}

void tst_Widgets::browsedRowRefusesInput()
{
    auto form = makeForm();
    QVERIFY(form);
    bool handlerRan = false;
    // MASC has a handler here and TSM has none. As the two kinds of box write at different
    // moments, both have to refuse the click.
    form->masc->setAfterClick([&handlerRan] { handlerRan = true; });

    QTest::keyClicks(form->name, u"xyz"_s);
    QTest::keyClicks(form->crew, u"7"_s);
    QTest::keyClicks(form->era, u"Q"_s);
    // If this were let through, the box would go from "3025" to "IS", the next item.
    QTest::keyClick(form->era, Qt::Key_Down);
    clickBox(form->masc);
    clickBox(form->tsm);
    QTest::keyClick(form->tsm, Qt::Key_Space);

    QCOMPARE(form->name->text(), u"Ashwalker"_s);
    QCOMPARE(form->crew->text(), u"1"_s);
    QCOMPARE(form->era->currentText(), u"3025"_s);
    QCOMPARE(form->masc->checkState(), Qt::Checked);
    QCOMPARE(form->tsm->checkState(), Qt::Unchecked);
    QVERIFY(!handlerRan);
    // Refused quietly: no "not in edit mode" errors, nothing changed.
    QVERIFY(m_prompter.asked().isEmpty());
    QCOMPARE(m_dataset->state(), Dataset::State::Browse);
    QCOMPARE(m_dataset->text(u"Name"_s), u"Ashwalker"_s);
}

void tst_Widgets::editingWritesEachControl()
{
    auto form = makeForm();
    QVERIFY(form);
    m_dataset->moveTo(1);
    m_dataset->edit();
    // Showing the row when editing starts writes nothing.
    QVERIFY(!m_dataset->isModified());
    QVERIFY(!form->name->isReadOnly());

    form->name->selectAll();
    QTest::keyClicks(form->name, u"Ironclad"_s);
    // Read without Return or a change of focus: what is typed must reach the dataset at once.
    QCOMPARE(m_dataset->value(u"Name"_s).toString(), u"Ironclad"_s);

    form->crew->selectAll();
    QTest::keyClicks(form->crew, u"12"_s);
    const QVariant crew = m_dataset->value(u"Crew"_s);
    // The field must hold a number, not the typed text "12".
    QCOMPARE(crew.typeId(), QMetaType::Int);
    QCOMPARE(crew.toInt(), 12);
    form->crew->selectAll();
    QTest::keyClick(form->crew, Qt::Key_Backspace);
    // Emptying a number field gives NULL, not 0. A text field differs: in tst_undo.cpp
    // Description1 holds the empty text after the same keys.
    QVERIFY(m_dataset->value(u"Crew"_s).isNull());

    // An item picked with the arrow key, then free text.
    QTest::keyClick(form->era, Qt::Key_Down);
    QCOMPARE(m_dataset->text(u"Era"_s), u"Clan"_s);
    form->era->lineEdit()->selectAll();
    QTest::keyClicks(form->era, u"Frontier"_s);
    QCOMPARE(m_dataset->text(u"Era"_s), u"Frontier"_s);

    m_dataset->post();
    QVERIFY(m_prompter.asked().isEmpty());
    QCOMPARE(stored(u"Era"_s, u"Ironclad"_s).toString(), u"Frontier"_s);
    // stored() would give a null value for a missing row too; the check of Era just above shows
    // that the row is there.
    QVERIFY(stored(u"Crew"_s, u"Ironclad"_s).isNull());
    QCOMPARE(form->name->text(), u"Ironclad"_s);
    QVERIFY(form->name->isReadOnly());
}

void tst_Widgets::afterClickSeesNewValue_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("expected");

    // A click goes between true and false only. From NULL it goes to true, so the greyed state is
    // shown but not reached by clicking.
    QTest::newRow("true to false") << 0 << false;
    QTest::newRow("false to true") << 1 << true;
    QTest::newRow("greyed to true") << 2 << true;
}

void tst_Widgets::afterClickSeesNewValue()
{
    QFETCH(int, row);
    QFETCH(bool, expected);

    auto form = makeForm();
    QVERIFY(form);
    QList<bool> seen;
    // Reads the dataset, not the box: with a handler set, the new value must be written before the
    // handler runs.
    form->masc->setAfterClick([&seen, this] { seen.append(m_dataset->logical(u"MASC"_s)); });
    m_dataset->moveTo(row);
    m_dataset->edit();

    clickBox(form->masc);
    // Comparing the whole list also proves that the handler ran exactly once.
    QCOMPARE(seen, QList<bool>{expected});
    QCOMPARE(form->masc->checkState(), expected ? Qt::Checked : Qt::Unchecked);

    m_dataset->post();
    QCOMPARE(fieldToLogical(stored(u"MASC"_s, QString::fromLatin1(rows[row].name))), expected);
}

void tst_Widgets::afterClickMayTakeTheToggleBack()
{
    auto form = makeForm();
    QVERIFY(form);
    // Like an actuator whose slot is taken: the handler writes the field back.
    form->masc->setAfterClick([this] { m_dataset->setValue(u"MASC"_s, false); });
    m_dataset->moveTo(1);
    m_dataset->edit();

    clickBox(form->masc);
    // The click has ticked the box, then the handler set the field to false. The box must follow
    // the field and not keep its own tick.
    QCOMPARE(form->masc->checkState(), Qt::Unchecked);
    QVERIFY(!m_dataset->logical(u"MASC"_s));
}

void tst_Widgets::afterClickErrorIsShown()
{
    auto form = makeForm();
    QVERIFY(form);
    // The exception must be caught within the control, since Qt does not support exceptions
    // passing through its event handling. The text has no full stop, and the message is expected
    // to add one.
    form->masc->setAfterClick([] { throw DatabaseError(u"Slot table is busy"_s); });
    m_dataset->edit();

    clickBox(form->masc);
    QCOMPARE(m_prompter.texts(), QStringList{u"Slot table is busy."_s});
    QCOMPARE(m_prompter.asked()[0].icon, Prompter::Icon::Error);
}

void tst_Widgets::withoutHandlerValueWaits_data()
{
    QTest::addColumn<bool>("byFocus");
    // Without a handler the tick stays in the box until one of these two events writes it to the
    // dataset.
    QTest::newRow("focus leaves the box") << true;
    QTest::newRow("row is posted") << false;
}

void tst_Widgets::withoutHandlerValueWaits()
{
    QFETCH(bool, byFocus);

    auto form = makeForm();
    QVERIFY(form);
    m_dataset->edit();
    // Created after edit(), so signals from entering the edit are not counted.
    QSignalSpy changes(m_dataset.get(), &Dataset::dataChanged);

    clickBox(form->tsm);
    QCOMPARE(form->tsm->checkState(), Qt::Checked);
    // The box already shows the tick while the field still holds 0 and no change has been
    // announced.
    QVERIFY(!m_dataset->logical(u"TSM"_s));
    QVERIFY(changes.isEmpty());

    if (byFocus) {
        // The click must have given the box the focus, otherwise moving it to the name edit would
        // not be a focus loss and nothing would be written.
        QCOMPARE(QApplication::focusWidget(), form->tsm);
        form->name->setFocus();
        QVERIFY(m_dataset->logical(u"TSM"_s));
        // Leaving the box writes once; a second signal would mean that the value was written
        // again.
        QCOMPARE(changes.size(), 1);
        m_dataset->post();
    } else {
        // Writes to other fields meanwhile leave the pending tick alone.
        m_dataset->setValue(u"Name"_s, u"Ashwalker II"_s);
        QCOMPARE(form->tsm->checkState(), Qt::Checked);
        // The box still has the focus here, so the post itself has to collect the waiting tick
        // before it stores the row.
        m_dataset->post();
    }
    QVERIFY(m_prompter.asked().isEmpty());
    QCOMPARE(m_dataset->state(), Dataset::State::Browse);
    QCOMPARE(form->tsm->checkState(), Qt::Checked);
    // The second case renamed the design before posting, so its row is found under the new name.
    const QString name = byFocus ? u"Ashwalker"_s : u"Ashwalker II"_s;
    QCOMPARE(stored(u"TSM"_s, name).toInt(), 1);
}

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_Widgets)
#include "tst_widgets.moc"
