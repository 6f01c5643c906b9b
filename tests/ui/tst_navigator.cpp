/*
 * Clicks the buttons of a TDBNavigatorSpec attached to a Dataset on an SQLite table, then checks
 * the dataset's row, the enabled buttons and what the user was asked or told. QTest runs init()
 * and cleanup() around each data row, so a row starts with its own database and dataset and an
 * emptied prompter. A test creates its navigator, lets showNavigator() connect it to the dataset
 * and prompter, and compares the outcome with sampleDesigns, indexed by row number. Answers to
 * questions go in through script() before the click, and what was shown is read back through
 * asked().
 */
#include "store/Dataset.h"
#include "support/SampleDesigns.h"
#include "support/ScriptedPrompter.h"
#include "support/TestDatabases.h"
#include "ui/widgets/HintTracker.h"
#include "ui/widgets/TDBNavigatorSpec.h"

#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using Button = TDBNavigatorSpec::Button;
using Buttons = TDBNavigatorSpec::Buttons;

Q_DECLARE_METATYPE(Button)
Q_DECLARE_METATYPE(Buttons)
Q_DECLARE_METATYPE(Prompter::Answer)

// The navigator runs against a real dataset on a real table, and is driven
// the way a user drives it: mouse clicks on a shown widget.
class tst_Navigator : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // QTest pairs a slot ending in _data with the test of the same name and runs it to fill the
    // table, so the two must be renamed together.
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

private:
    void exec(const QString &sql);
    // Reads the table itself, not m_dataset, which tells a posted change from one still being
    // edited. deleteAsksFirst() takes an invalid QVariant to mean that the row is gone.
    QVariant stored(const QString &field, const QString &name)
    {
        return storedValue(m_database->connection(), field, name);
    }
    void showNavigator(TDBNavigatorSpec &navigator, int width = 229);

    // Declared before m_dataset because members are destroyed in reverse order: the dataset must
    // go before the database whose connection it was opened on. cleanup() keeps the same order.
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<Dataset> m_dataset;
    ScriptedPrompter m_prompter;
};

void tst_Navigator::init()
{
    m_database = TestDatabase::create(u"sqlite"_s);
    QVERIFY(m_database);
    m_dataset = std::make_unique<Dataset>();
    QVERIFY(openSampleDesigns(m_database->connection(), *m_dataset));
    m_prompter.clear();
}

void tst_Navigator::cleanup()
{
    m_dataset.reset();
    m_database.reset();
}

// Changes the table without going through m_dataset. A failed QVERIFY2 returns from this function
// alone, so the calling test is marked as failed but still runs on.
void tst_Navigator::exec(const QString &sql)
{
    QSqlQuery query(m_database->connection());
    QVERIFY2(query.exec(sql), qPrintable(sql));
}

// The navigator is handed plain pointers to the dataset and the prompter. Tests keep it as a local
// variable, so it is destroyed before cleanup() releases the dataset.
void tst_Navigator::showNavigator(TDBNavigatorSpec &navigator, int width)
{
    navigator.setDataSource(m_dataset.get());
    navigator.setPrompter(&m_prompter);
    navigator.resize(width, 25);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
}

void tst_Navigator::navigatorMovesDataset_data()
{
    QTest::addColumn<Button>("button");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("jump");
    QTest::addColumn<int>("to");

    // Rows count from 0. The jump is 4 even for the buttons that move by one, so a step mistaken
    // for a jump shows: prior from 5 must give 4, while a jump back gives 1.
    QTest::newRow("first") << Button::First << 5 << 4 << 0;
    QTest::newRow("prior") << Button::Prior << 5 << 4 << 4;
    QTest::newRow("next") << Button::Next << 5 << 4 << 6;
    QTest::newRow("last") << Button::Last << 2 << 4 << SampleDesignCount - 1;
    QTest::newRow("jump back by jump") << Button::JumpBack << 5 << 4 << 1;
    QTest::newRow("jump forward by jump") << Button::JumpForward << 1 << 4 << 5;
    QTest::newRow("jump forward of 2") << Button::JumpForward << 1 << 2 << 3;
    // This tests the stop only while 6 + 4 = 10 lies past the last row, that is, with at most 10
    // sample designs.
    QTest::newRow("jump forward stops at last")
        << Button::JumpForward << 6 << 4 << SampleDesignCount - 1;
    QTest::newRow("jump back stops at first") << Button::JumpBack << 2 << 4 << 0;
}

void tst_Navigator::navigatorMovesDataset()
{
    QFETCH(Button, button);
    QFETCH(int, from);
    QFETCH(int, jump);
    QFETCH(int, to);

    TDBNavigatorSpec navigator;
    navigator.setJump(jump);
    showNavigator(navigator);
    // Moved after the navigator is attached, so its buttons have to follow: a button left disabled
    // would ignore the click and the row would stay at from.
    m_dataset->moveTo(from);

    QTest::mouseClick(navigator.button(button), Qt::LeftButton);
    QCOMPARE(m_dataset->currentRow(), to);
    QCOMPARE(m_dataset->text(u"Name"_s), sampleDesigns[to].nameText());
    QVERIFY(m_prompter.asked().isEmpty());
}

void tst_Navigator::navigatorFollowsDatasetState_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<Buttons>("enabled");

    // Groups that the rows below combine. GotoBookmark is in none of them, because no situation
    // here sets a bookmark.
    const Buttons back = Button::First | Button::JumpBack | Button::Prior;
    const Buttons forward = Button::Next | Button::JumpForward | Button::Last;
    const Buttons browse =
        Button::Insert | Button::Delete | Button::Edit | Button::Refresh | Button::SetBookmark;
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

void tst_Navigator::navigatorFollowsDatasetState()
{
    QFETCH(QString, situation);
    QFETCH(Buttons, enabled);

    TDBNavigatorSpec navigator;
    showNavigator(navigator);
    // Row 3 has rows on both sides, which is why the editing row expects both the back and the
    // forward buttons.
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
        m_dataset->setFilter({{u"Name"_s}, u"no such design"_s, {}, {}});
        m_dataset->open();
    } else if (situation == u"closed")
        m_dataset->close();

    // Button values are single bits, so 1 << i names the i-th button. All of them are compared, so
    // one enabled by mistake fails just like one missing.
    for (int i = 0; i < TDBNavigatorSpec::ButtonCount; ++i) {
        const Button which = Button(1 << i);
        QVERIFY2(navigator.button(which)->isEnabled() == enabled.testFlag(which),
                 qPrintable(navigator.button(which)->objectName()));
    }
}

void tst_Navigator::deleteAsksFirst_data()
{
    QTest::addColumn<Prompter::Answer>("answer");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("ok deletes") << Prompter::Answer::Ok << true;
    QTest::newRow("cancel keeps") << Prompter::Answer::Cancel << false;
}

void tst_Navigator::deleteAsksFirst()
{
    QFETCH(Prompter::Answer, answer);
    QFETCH(bool, deleted);

    TDBNavigatorSpec navigator;
    showNavigator(navigator);
    m_dataset->moveTo(2);
    m_prompter.script(answer);

    QTest::mouseClick(navigator.button(Button::Delete), Qt::LeftButton);

    QCOMPARE(m_prompter.asked().size(), 1);
    QCOMPARE(m_prompter.asked()[0].kind, u"confirm"_s);
    QCOMPARE(m_prompter.asked()[0].caption, applicationTitle());
    QCOMPARE(m_prompter.asked()[0].text, u"Delete record?"_s);
    // Looked up in the table, so a row dropped from the dataset alone would not pass as deleted.
    QCOMPARE(stored(u"Name"_s, sampleDesigns[2].nameText()).isValid(), !deleted);
    QCOMPARE(m_dataset->rowCount(), deleted ? SampleDesignCount - 1 : SampleDesignCount);
    // The row after the deleted one becomes current.
    QCOMPARE(m_dataset->text(u"Name"_s), sampleDesigns[deleted ? 3 : 2].nameText());
}

void tst_Navigator::bookmarkEnablesGotoAndReturns()
{
    TDBNavigatorSpec navigator;
    showNavigator(navigator);
    QToolButton *gotoButton = navigator.button(Button::GotoBookmark);
    QVERIFY(!gotoButton->isEnabled());

    m_dataset->moveTo(3);
    QTest::mouseClick(navigator.button(Button::SetBookmark), Qt::LeftButton);
    QVERIFY(gotoButton->isEnabled());

    // Deleting another row moves the remembered design to another row number.
    m_dataset->first();
    // With row 0 gone, the design bookmarked at row 3 sits at row 2. A bookmark that kept the bare
    // row number would land on sampleDesigns[4] instead. remove() is called on the dataset
    // directly, and the empty prompter at the end shows that this asks nothing.
    m_dataset->remove();
    m_dataset->last();
    QTest::mouseClick(gotoButton, Qt::LeftButton);
    QCOMPARE(m_dataset->text(u"Name"_s), sampleDesigns[3].nameText());
    QVERIFY(m_prompter.asked().isEmpty());
}

void tst_Navigator::visibleButtonsShareTheWidth_data()
{
    QTest::addColumn<Buttons>("visible");
    QTest::addColumn<int>("width");

    // No width here divides evenly: 229 / 14 is 16 with 5 pixels over, 229 / 6 is 38 with 1 over,
    // 75 / 2 is 37 with 1 over and 115 / 3 is 38 with 1 over.
    QTest::newRow("all fourteen") << TDBNavigatorSpec::AllButtons << 229;
    QTest::newRow("moves") << (Button::First | Button::JumpBack | Button::Prior | Button::Next |
                               Button::JumpForward | Button::Last)
                           << 229;
    QTest::newRow("bookmarks") << (Button::SetBookmark | Button::GotoBookmark) << 75;
    QTest::newRow("new, delete, edit") << (Button::Insert | Button::Delete | Button::Edit) << 115;
}

void tst_Navigator::visibleButtonsShareTheWidth()
{
    QFETCH(Buttons, visible);
    QFETCH(int, width);

    TDBNavigatorSpec navigator;
    navigator.setVisibleButtons(visible);
    showNavigator(navigator, width);

    const int count = qPopulationCount(uint(visible.toInt()));
    // The x where the next visible button must begin. It has to end up equal to the width, so no
    // gap is left at the right edge.
    int right = 0;
    for (int i = 0; i < TDBNavigatorSpec::ButtonCount; ++i) {
        const Button which = Button(1 << i);
        QToolButton *button = navigator.button(which);
        QCOMPARE(button->isVisible(), visible.testFlag(which));
        if (!button->isVisible())
            continue;
        // Left to right in the fixed order, edge to edge, none wider by more than a pixel.
        QCOMPARE(button->x(), right);
        // For 229 pixels and 14 buttons this allows 15 to 17 each; five of 17 and nine of 16 fill
        // the width exactly.
        QVERIFY2(qAbs(button->width() - width / count) <= 1, qPrintable(button->objectName()));
        // QRect::right() is the last pixel inside the rectangle, hence the + 1.
        right = button->geometry().right() + 1;
    }
    QCOMPARE(right, width);
}

void tst_Navigator::buttonHints_data()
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

void tst_Navigator::buttonHints()
{
    QFETCH(Button, button);
    QFETCH(QString, objectName);
    QFETCH(QString, hint);

    // Neither shown nor given a dataset: names and hints must be in place once the navigator is
    // constructed.
    TDBNavigatorSpec navigator;
    QToolButton *found = navigator.findChild<QToolButton *>(objectName);
    QCOMPARE(found, navigator.button(button));
    QCOMPARE(found->toolTip(), hint);
    QCOMPARE(found->toolTipDuration(), 10000);
    // The same text goes to the status bar.
    QCOMPARE(HintTracker::hintFor(found), hint);
}

void tst_Navigator::refusedActionShowsEngineError_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expectedText");

    // An empty expected text means that the wording is not compared, only that it ends with a full
    // stop.
    QTest::newRow("post breaking a table rule") << u"post"_s << QString();
    QTest::newRow("goto a bookmark deleted elsewhere") << u"goto"_s << u"Record not found."_s;
}

void tst_Navigator::refusedActionShowsEngineError()
{
    QFETCH(QString, action);
    QFETCH(QString, expectedText);

    TDBNavigatorSpec navigator;
    showNavigator(navigator);
    m_dataset->moveTo(2);
    const QString name = sampleDesigns[2].nameText();

    if (action == u"post") {
        QTest::mouseClick(navigator.button(Button::Edit), Qt::LeftButton);
        // setValue() has to accept the 250; the refusal is expected at the click on Post, and the
        // value must still be there afterwards.
        m_dataset->setValue(u"MaxTonnage"_s, 250);
        QTest::mouseClick(navigator.button(Button::Post), Qt::LeftButton);
    } else {
        QTest::mouseClick(navigator.button(Button::SetBookmark), Qt::LeftButton);
        // The name is spelled out and must be that of sampleDesigns[2], the bookmarked row, or the
        // bookmark would still find its record. The row goes behind the dataset's back, and
        // Refresh then makes it read the table again.
        exec(u"DELETE FROM Mechs WHERE Name = 'Cobalt Heron'"_s);
        QTest::mouseClick(navigator.button(Button::Refresh), Qt::LeftButton);
        m_dataset->first();
        QTest::mouseClick(navigator.button(Button::GotoBookmark), Qt::LeftButton);
    }

    // Counts the whole sequence, so the clicks before the refused one must have shown nothing. It
    // also guards the access to entry 0.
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
        QCOMPARE(stored(u"MaxTonnage"_s, name).toInt(), sampleDesigns[2].tons);
        QVERIFY(navigator.button(Button::Post)->isEnabled());
    } else {
        QCOMPARE(m_dataset->currentRow(), 0);
    }
}

QTEST_MAIN(tst_Navigator)
#include "tst_navigator.moc"
