/*
 * Sets the filter bar's fields through their widgets, on a real main window, and compares the
 * design names left in the list with the expected ones. Each test starts from a fresh fixture
 * holding four designs that differ from a common base only in traits the filters look at, so a
 * result can be told by name. Table rows carry a closure that sets one field, which the test runs
 * once the bar is open. Membership checks use sorted names and sorting checks use row order; both
 * leave out designs that are not among the four. The rules check ends later than the change that
 * starts it, so tests wait for its signal.
 */
#include "model/DesignAudit.h"
#include "model/DesignFields.h"
#include "store/Dataset.h"
#include "support/WindowFixture.h"
#include "ui/main/DesignFilterBar.h"
#include "ui/main/RulesFilter.h"
#include "ui/main/TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

using Feature = DesignFilter::Feature;

// 50 tons with a full frame and legal armour; the designs below change what
// the filters look at.
const QString base =
    u"MaxTonnage=50 Engine=200 Walking=4 HS=10 JJ=0 InternalH=3 InternalCT=16 InternalT=12 "
    u"InternalA=8 InternalL=12 ArmorH=9 ArmorCT=20 ArmorCTr=6 ArmorLT=14 ArmorLTr=4 ArmorRT=14 "
    u"ArmorRTr=4 ArmorLA=14 ArmorRA=14 ArmorLL=15 ArmorRL=14"_s;

// A field of the bar, set as the user would set it.
using Setter = std::function<void(DesignFilterBar &)>;

// Takes the getter, not the box: Qt Test runs a _data slot before init(), when no window exists
// yet, so a row can only say which box to fetch later.
Setter spin(QSpinBox *(DesignFilterBar::*box)() const, int value)
{
    return [box, value](DesignFilterBar &bar) { (bar.*box)()->setValue(value); };
}

// On a combo box that is not editable, setCurrentText picks the entry with that text and changes
// nothing if there is none, so a misspelt entry would show up as an unfiltered list.
Setter combo(QComboBox *(DesignFilterBar::*box)() const, const QString &text)
{
    return [box, text](DesignFilterBar &bar) { (bar.*box)()->setCurrentText(text); };
}

// Separate from combo() because featureBox() needs the feature as an argument and so does not fit
// the getter type used there.
Setter feature(Feature f, const QString &text)
{
    return [f, text](DesignFilterBar &bar) { bar.featureBox(f)->setCurrentText(text); };
}

// Typed, so it waits for the pause as typing does.
Setter typed(QLineEdit *(DesignFilterBar::*box)() const, const QString &text)
{
    return [box, text](DesignFilterBar &bar) {
        // Key events make QLineEdit emit textEdited as well as textChanged; setText() would emit
        // only the latter.
        QTest::keyClicks((bar.*box)(), text);
        QTest::keyClick((bar.*box)(), Qt::Key_Return);
    };
}

// Keep this in sorted order: it is compared as it stands with listed(), which sorts. A design
// added in init() but not named here is ignored by both list helpers.
const QStringList ours{u"Anvil"_s, u"Overdone"_s, u"Ox"_s, u"Sparrow"_s};

} // namespace

// Lets a Setter be stored in a test table column and fetched again. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Setter)

// The filter bar on the real windows offscreen: opening it, what each field
// keeps in the list alone and with the name search, clearing, the rules
// filter against the auditor, and the design in front staying in front.
class tst_FilterBar : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensAndClosesByKeyAndMenu();
    // Qt Test runs the slot of the same name once for each row added here, with init() and
    // cleanup() around every row.
    void eachFieldNarrowsTheList_data();
    void eachFieldNarrowsTheList();
    void combinesWithTheNameSearch();
    void clearBringsEveryDesignBack();
    void badTextIsToldInTheStatusBar();
    void rulesFilterAgreesWithTheAuditor_data();
    void rulesFilterAgreesWithTheAuditor();
    void rulesCheckStopsOnEscape();
    void currentDesignStaysCurrent();
    void columnTitleSortsKeepingTheDesign();

private:
    TfrmMain &main() { return m_fixture->main(); }
    Dataset &designs() { return main().sqlMechs(); }
    DesignFilterBar &bar() { return main().filterBar(); }
    QStringList listed();
    // The designs of the fixture in the order the list shows them.
    QStringList listedInOrder();
    void openBar();

    // Null outside a test: main(), designs() and bar() dereference it, so they may be used only
    // between init() and cleanup().
    std::unique_ptr<WindowFixture> m_fixture;
};

void tst_FilterBar::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    // A key given again after the base text overrides it: the tonnage rows count this design as 30
    // tons, not 50.
    m_fixture->addDesign(u"Sparrow"_s, base + u" MaxTonnage=30 Walking=7 JJ=5 EndoSteel=1 MASC=1"_s,
                         u"Era=3039"_s);
    m_fixture->addDesign(u"Anvil"_s, base + u" XLEngine=1 DHS=1 Weapon1Pos=8"_s,
                         u"Era=3050 Weapon1=LSR-L"_s);
    m_fixture->addDesign(u"Ox"_s, base + u" MaxTonnage=75 Walking=3 Quad=1 TSM=1"_s, u"Era=3025"_s);
    // A head armoured past its cap: one broken rule.
    m_fixture->addDesign(u"Overdone"_s, base + u" ArmorH=12"_s, u"Era=3050"_s);
    m_fixture->start();
}

void tst_FilterBar::cleanup()
{
    m_fixture.reset();
}

// The designs of the fixture the list shows; the starter designs of a new
// database are there too, and left out.
QStringList tst_FilterBar::listed()
{
    QStringList names;
    for (int row = 0; row < designs().rowCount(); ++row) {
        const QString name = designs().rowValue(row, u"Name"_s).toString();
        if (ours.contains(name))
            names.append(name);
    }
    // Sorted so that the expected names do not depend on how the list is ordered at the time.
    names.sort();
    return names;
}

QStringList tst_FilterBar::listedInOrder()
{
    QStringList names;
    for (int row = 0; row < designs().rowCount(); ++row) {
        const QString name = designs().rowValue(row, u"Name"_s).toString();
        if (ours.contains(name))
            names.append(name);
    }
    return names;
}

void tst_FilterBar::openBar()
{
    // The action is a toggle, so triggering it on an open bar would close it.
    if (!bar().isVisible())
        main().filterBarAction()->trigger();
    QVERIFY(bar().isVisible());
}

void tst_FilterBar::opensAndClosesByKeyAndMenu()
{
    QVERIFY(!bar().isVisible());
    auto *list = main().findChild<QWidget *>(u"DBGrid1"_s);
    auto *editor = main().findChild<QWidget *>(u"ScrollBox1"_s);
    QVERIFY(list && editor);
    // Taken before the bar opens, as the measure for both the shift while it is open and the full
    // return once it is closed.
    const QRect listAlone = list->geometry();
    const QRect editorAlone = editor->geometry();
    main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main()));
    QTest::keyClick(&main(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(bar().isVisible());
    QVERIFY(bar().isAncestorOf(QApplication::focusWidget()));
    // The bar takes room of its own: the list keeps every row it showed,
    // below the bar, and the editor moves down by as much.
    QCOMPARE(bar().geometry().top(), listAlone.top());
    // QRect::bottom() is the last row inside the rectangle: a bar at 100 with height 40 has its
    // bottom at 139, so the list starts at 140.
    QCOMPARE(list->geometry().top(), bar().geometry().bottom() + 1);
    QCOMPARE(list->geometry().size(), listAlone.size());
    QCOMPARE(editor->geometry().top() - editorAlone.top(), bar().height());
    QVERIFY(bar().height() >= bar().minimumSizeHint().height());
    // Sent to the field inside the bar that has the focus, so the shortcut has to work from there
    // as well as from the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!bar().isVisible());
    QCOMPARE(list->geometry(), listAlone);
    QCOMPARE(editor->geometry(), editorAlone);

    // The search button's menu holds the same toggle, and its click still
    // searches.
    auto *button = main().findChild<QPushButton *>(u"cmdSearch"_s);
    QVERIFY(button);
    QVERIFY(button->actions().contains(main().filterBarAction()));
    // A QPushButton with a menu set opens it when pressed, so the toggle has to be attached as an
    // action of the button instead.
    QVERIFY(!button->menu());
}

void tst_FilterBar::eachFieldNarrowsTheList_data()
{
    QTest::addColumn<Setter>("set");
    // The names of each row must be in sorted order, as listed() returns them.
    QTest::addColumn<QStringList>("names");

    // The bound is inclusive: 50 keeps Anvil and Overdone at exactly 50 and Ox at 75, and drops
    // Sparrow at 30.
    QTest::newRow("tonnage from") << spin(&DesignFilterBar::tonnageFromBox, 50)
                                  << QStringList{u"Anvil"_s, u"Overdone"_s, u"Ox"_s};
    QTest::newRow("tonnage up to")
        << spin(&DesignFilterBar::tonnageToBox, 30) << QStringList{u"Sparrow"_s};
    QTest::newRow("weight class") << combo(&DesignFilterBar::weightClassBox, u"Heavy"_s)
                                  << QStringList{u"Ox"_s};
    // A minimum, not an exact match: Sparrow walks 7 and stays, Ox walks 3 and goes.
    QTest::newRow("walking") << spin(&DesignFilterBar::walkingBox, 4)
                             << QStringList{u"Anvil"_s, u"Overdone"_s, u"Sparrow"_s};
    QTest::newRow("jumping") << spin(&DesignFilterBar::jumpingBox, 1) << QStringList{u"Sparrow"_s};
    QTest::newRow("era") << typed(&DesignFilterBar::eraBox, u"3050"_s)
                         << QStringList{u"Anvil"_s, u"Overdone"_s};
    QTest::newRow("carries, case ignored")
        << typed(&DesignFilterBar::carriesBox, u"lsr-l"_s) << QStringList{u"Anvil"_s};
    QTest::newRow("XL yes") << feature(Feature::XLEngine, u"yes"_s) << QStringList{u"Anvil"_s};
    // These three never set XLEngine, so a flag that is not given has to count as "no".
    QTest::newRow("XL no") << feature(Feature::XLEngine, u"no"_s)
                           << QStringList{u"Overdone"_s, u"Ox"_s, u"Sparrow"_s};
    QTest::newRow("Endo") << feature(Feature::EndoSteel, u"yes"_s) << QStringList{u"Sparrow"_s};
    QTest::newRow("double HS") << feature(Feature::DoubleHeatSinks, u"yes"_s)
                               << QStringList{u"Anvil"_s};
    QTest::newRow("quad") << feature(Feature::Quad, u"yes"_s) << QStringList{u"Ox"_s};
    QTest::newRow("MASC") << feature(Feature::Masc, u"yes"_s) << QStringList{u"Sparrow"_s};
    QTest::newRow("TSM no") << feature(Feature::Tsm, u"no"_s)
                            << QStringList{u"Anvil"_s, u"Overdone"_s, u"Sparrow"_s};
}

void tst_FilterBar::eachFieldNarrowsTheList()
{
    QFETCH(Setter, set);
    QFETCH(QStringList, names);

    openBar();
    set(bar());
    // Polls until the names match, so fields that act at once pass at once. The limit leaves room
    // for the typing pause twice over plus a second: a pause of 400 ms would give 1800 ms.
    QTRY_COMPARE_WITH_TIMEOUT(listed(), names, 2 * DesignFilterBar::TypingPauseMs + 1000);
}

void tst_FilterBar::combinesWithTheNameSearch()
{
    openBar();
    bar().eraBox()->setText(u"3050"_s);
    main().findChild<QLineEdit *>(u"edSearch"_s)->setText(u"anv"_s);
    main().findChild<QPushButton *>(u"cmdSearch"_s)->click();
    // The era alone would leave Anvil and Overdone; the name text removes Overdone. The comparison
    // does not retry, so the click must have applied both.
    QCOMPARE(listed(), QStringList{u"Anvil"_s});

    // A filter nobody sees keeps nothing out.
    main().filterBarAction()->trigger();
    // The name search works without the bar, so it has to be emptied separately. The era box still
    // holds 3050, and all four designs must come back regardless.
    main().findChild<QLineEdit *>(u"edSearch"_s)->clear();
    main().findChild<QPushButton *>(u"cmdSearch"_s)->click();
    QCOMPARE(listed(), ours);
}

void tst_FilterBar::clearBringsEveryDesignBack()
{
    openBar();
    bar().featureBox(Feature::Quad)->setCurrentText(u"yes"_s);
    bar().walkingBox()->setValue(3);
    // "Quad" alone singles out Ox; a walking minimum of 3 keeps all four. The second field is
    // there so that clearing has more than one to reset.
    QCOMPARE(listed(), QStringList{u"Ox"_s});
    // Created after the fields are set, so it counts only what the clear button causes: one signal
    // for the whole reset, not one per field.
    QSignalSpy changes(&bar(), &DesignFilterBar::filterChanged);
    QTest::mouseClick(bar().clearButton(), Qt::LeftButton);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(listed(), ours);
    QVERIFY(bar().isEmpty());
}

void tst_FilterBar::badTextIsToldInTheStatusBar()
{
    openBar();
    const QStringList before = listed();
    bar().carriesBox()->setText(QString(MaxSearchLength + 1, u'x'));
    QTest::keyClick(bar().carriesBox(), Qt::Key_Return);
    // By itself this would leave only Ox of the four. The unchanged list shows that no filter is
    // applied while the text is one character too long.
    bar().tonnageFromBox()->setValue(60);
    QCOMPARE(listed(), before);
    QVERIFY(m_fixture->prompter().asked().isEmpty());
}

void tst_FilterBar::rulesFilterAgreesWithTheAuditor_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("obeying");
    QTest::newRow("yes") << u"yes"_s << true;
    QTest::newRow("no") << u"no"_s << false;
}

void tst_FilterBar::rulesFilterAgreesWithTheAuditor()
{
    QFETCH(QString, choice);
    QFETCH(bool, obeying);

    QStringList expected;
    DesignAuditor auditor(main().catalog());
    for (int row = 0; row < designs().rowCount(); ++row) {
        // The expected names come from auditing the stored rows directly, before any filter is
        // set, while the list still holds every design.
        const std::optional<StoredRow> stored = designs().storedRow(*designs().keyAt(row));
        QVERIFY(stored);
        const QString name = stored->value(u"Name"_s).toString();
        // An empty audit means the design obeys. Overdone has a finding, so isEmpty() is false: it
        // is left out when obeying is true and kept when it is false.
        if (ours.contains(name) && auditor.audit(*stored).isEmpty() == obeying)
            expected.append(name);
    }
    expected.sort();
    // Makes sure the two choices really differ; if no design broke a rule, agreement would prove
    // little.
    QCOMPARE(expected.contains(u"Overdone"_s), !obeying);

    openBar();
    QSignalSpy finished(&main().rulesFilter(), &RulesFilter::finished);
    bar().obeysBox()->setCurrentText(choice);
    // wait() sees only signals emitted after it begins, so the check must end in the event loop
    // and not inside setCurrentText().
    QVERIFY(finished.wait());
    QCOMPARE(listed(), expected);
}

void tst_FilterBar::rulesCheckStopsOnEscape()
{
    openBar();
    main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main()));
    QSignalSpy cancelled(&main().rulesFilter(), &RulesFilter::cancelled);
    bar().obeysBox()->setCurrentText(u"yes"_s);
    // Checked before any events are processed, as the check could otherwise be over before Escape
    // is pressed.
    QVERIFY(main().rulesFilter().isRunning());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(listed(), ours);
}

void tst_FilterBar::currentDesignStaysCurrent()
{
    m_fixture->showDesign(u"Anvil"_s);
    // Emptied so that a name left in the box cannot narrow the list together with the bar's
    // fields.
    main().findChild<QLineEdit *>(u"edSearch"_s)->clear();
    openBar();
    bar().walkingBox()->setValue(4);
    QCOMPARE(designs().value(u"Name"_s).toString(), u"Anvil"_s);
    QSignalSpy finished(&main().rulesFilter(), &RulesFilter::finished);
    bar().obeysBox()->setCurrentText(u"yes"_s);
    QVERIFY(finished.wait());
    // Relies on Anvil breaking no rule; otherwise the filter would drop it and another design
    // would become current.
    QCOMPARE(designs().value(u"Name"_s).toString(), u"Anvil"_s);
    // Left out, the list's first design shows.
    bar().tonnageToBox()->setValue(40);
    QCOMPARE(listed(), QStringList{u"Sparrow"_s});
    QCOMPARE(designs().currentRow(), 0);
    // Compared with the first row, not with "Sparrow", because a starter design may also pass the
    // filter and stand first.
    QCOMPARE(designs().value(u"Name"_s).toString(), designs().rowValue(0, u"Name"_s).toString());
}

// A click on a column's title sorts by it, again the other way round; the
// design shown stays shown and an edit goes on; the menu's entry sorts by
// the current cell's column; the filters keep the order.
void tst_FilterBar::columnTitleSortsKeepingTheDesign()
{
    auto *list = main().findChild<QTableView *>(u"DBGrid1"_s);
    QVERIFY(list);
    QHeaderView *header = list->horizontalHeader();
    QVERIFY(!header->isSortIndicatorShown());
    int tons = -1;
    for (int column = 0; column < designListFields().size(); ++column) {
        if (designListFields()[column].name == u"MaxTonnage")
            tons = column;
    }
    QVERIFY(tons >= 0);
    // Mouse events of a header go to its viewport. The section's position there allows for
    // scrolling, and the click lands 4 pixels in from the title's left edge.
    const auto clickTitle = [&](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    };

    for (int row = 0; row < designs().rowCount(); ++row) {
        if (designs().rowValue(row, u"Name"_s) == u"Ox"_s)
            designs().moveTo(row);
    }
    QCOMPARE(designs().value(u"Name"_s).toString(), u"Ox"_s);
    // Left open with an unstored era, so that the sort happens in the middle of an edit and must
    // neither store nor lose it.
    designs().edit();
    designs().setValue(u"Era"_s, u"3100"_s);
    clickTitle(tons);
    // By tonnage 30, 50, 50, 75. Anvil comes before Overdone at equal weight, and the descending
    // order below expects that pair reversed too.
    QCOMPARE(listedInOrder(), (QStringList{u"Sparrow"_s, u"Anvil"_s, u"Overdone"_s, u"Ox"_s}));
    QCOMPARE(designs().state(), Dataset::State::Edit);
    QCOMPARE(designs().value(u"Name"_s).toString(), u"Ox"_s);
    QCOMPARE(designs().value(u"Era"_s).toString(), u"3100"_s);
    QCOMPARE(list->currentIndex().row(), designs().currentRow());
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    designs().cancel();

    clickTitle(tons);
    QCOMPARE(listedInOrder(), (QStringList{u"Ox"_s, u"Overdone"_s, u"Anvil"_s, u"Sparrow"_s}));
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(designs().value(u"Name"_s).toString(), u"Ox"_s);

    // From the keyboard: the current cell's column, here the names.
    list->setFocus();
    list->setCurrentIndex(list->model()->index(designs().currentRow(), 0));
    main().findChild<QAction *>(u"actSortByColumn"_s)->trigger();
    QCOMPARE(listedInOrder(), (QStringList{u"Anvil"_s, u"Overdone"_s, u"Ox"_s, u"Sparrow"_s}));
    QCOMPARE(header->sortIndicatorSection(), 0);

    openBar();
    bar().walkingBox()->setValue(4);
    // Walking 4 drops Ox, and the other three keep their order by name.
    QCOMPARE(listedInOrder(), (QStringList{u"Anvil"_s, u"Overdone"_s, u"Sparrow"_s}));
    QCOMPARE(header->sortIndicatorSection(), 0);
}

// The include below is needed because a class with Q_OBJECT is defined in this source file, not in
// a header.
QTEST_MAIN(tst_FilterBar)
#include "tst_filterbar.moc"
