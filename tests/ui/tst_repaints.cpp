#include "model/CriticalSlots.h"
#include "model/WeaponList.h"
#include "store/Dataset.h"
#include "support/WindowFixture.h"
#include "ui/main/TfrmMain.h"
#include "ui/widgets/TDBCheckBoxNew.h"
#include "ui/widgets/TSpinButton.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPaintEvent>
#include <QRegion>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A 75-ton design with its structure and two items; the two designs of the
// test differ in their heat sinks alone, so a move between them changes two
// texts' worth of figures and the row indicator, and neither the items nor
// their slots.
const QString twin = u"MaxTonnage=75 InternalH=3 InternalCT=23 InternalT=16 InternalA=12 "
                     u"InternalL=16 Walking=4 Engine=300 JJ=0 Weapon1Pos=7 Weapon2Pos=8"_s;
const QString twinItems = u"Weapon1=LSR-M Weapon2=LSR-S"_s;

// What each widget of the application drew from its creation on, as the
// region of each paint event.
class PaintLog : public QObject {
public:
    PaintLog() { qApp->installEventFilter(this); }
    ~PaintLog() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted[watched] += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
    bool painted(const QObject *widget) const { return m_painted.contains(widget); }
    bool isEmpty() const { return m_painted.isEmpty(); }
    QRegion region(const QObject *widget) const { return m_painted.value(widget); }

private:
    QHash<const QObject *, QRegion> m_painted;
};

// Until the windows have drawn what they still had to: a slow build (the
// sanitizers) is still drawing the last move's views when a fixed wait ends.
void waitUntilStill()
{
    for (int round = 0; round < 50; ++round) {
        const PaintLog settling;
        QTest::qWait(100);
        if (settling.isEmpty())
            return;
    }
}

enum class Gesture { Move, Edit, Spin };

} // namespace

Q_DECLARE_METATYPE(Gesture)

// The main window draws again only what a gesture changed: what a person
// waits for after a click is mostly painting. Driven on the offscreen
// platform, whose windows paint as a screen's do.
class tst_Repaints : public QObject {
    Q_OBJECT

private slots:
    void unchangedWidgetsAreNotDrawn_data();
    void unchangedWidgetsAreNotDrawn();
    void titlesAreDrawnWhenTheirHighlightChanges();
    void activationDrawsViewsOnlyWhenColoursDiffer_data();
    void activationDrawsViewsOnlyWhenColoursDiffer();
    void aLoadHandsTheItemsOverWhole();
};

void tst_Repaints::unchangedWidgetsAreNotDrawn_data()
{
    QTest::addColumn<Gesture>("gesture");
    // Rows of the design list whose cells or indicator change.
    QTest::addColumn<QList<int>>("changedRows");
    // The one column whose cells changed, or none when the rows change
    // whole (the indicator and selection colour every cell).
    QTest::addColumn<QString>("changedColumn");

    // The second twin is the last row, the first the one before it.
    QTest::newRow("Prior to a design one figure apart")
        << Gesture::Move << QList{-2, -1} << QString();
    QTest::newRow("Edit") << Gesture::Edit << QList{-1} << QString();
    QTest::newRow("heat sinks' up arrow") << Gesture::Spin << QList{-1} << u"HS"_s;
}

void tst_Repaints::unchangedWidgetsAreNotDrawn()
{
    QFETCH(Gesture, gesture);
    QFETCH(QList<int>, changedRows);
    QFETCH(QString, changedColumn);

    WindowFixture fixture;
    fixture.addDesign(u"Twin A"_s, twin + u" HS=10"_s, twinItems);
    fixture.addDesign(u"Twin B"_s, twin + u" HS=11"_s, twinItems);
    fixture.start();
    TfrmMain &window = fixture.main();
    window.sqlMechs().last();
    if (gesture == Gesture::Spin)
        fixture.clickNav("DBNavigatorSpec1", "nbEdit");
    waitUntilStill();

    PaintLog log;
    switch (gesture) {
    case Gesture::Move:
        fixture.clickNav("DBNavigatorSpec2", "nbPrior");
        break;
    case Gesture::Edit:
        fixture.clickNav("DBNavigatorSpec1", "nbEdit");
        break;
    case Gesture::Spin:
        QTest::mouseClick(window.findChild<TSpinButton *>(u"spnHeatSinks"_s)->upButton(),
                          Qt::LeftButton);
        break;
    }
    // Layouts and updates a view defers run from a zero timer.
    QTest::qWait(50);

    // The heat sinks' own weight changes with each gesture but Edit: the log
    // sees what the window draws.
    const auto *heatSinksWeight = window.findChild<QLabel *>(u"lblWeightHS"_s);
    QVERIFY(heatSinksWeight);
    QCOMPARE(log.painted(heatSinksWeight), gesture != Gesture::Edit);

    // The figures that changed draw their own ground: no box is drawn again
    // under a label (a line edit's rounded frame still needs its box).
    if (gesture == Gesture::Move) {
        for (const QGroupBox *box : window.findChildren<QGroupBox *>()) {
            for (const QLabel *label : box->findChildren<QLabel *>()) {
                const QRect area(label->mapTo(box, QPoint()), label->size());
                QVERIFY2(!log.region(box).intersects(area),
                         qPrintable(box->objectName() + u" under "_s + label->objectName()));
            }
        }
    }
    // No option box changed its value.
    for (const TDBCheckBoxNew *box : window.findChildren<TDBCheckBoxNew *>())
        QVERIFY2(!log.painted(box), qPrintable(box->objectName()));
    // The twins' items are the same: the item grid is not filled again.
    const auto *items = window.findChild<QTableView *>(u"grdWeapons"_s);
    QCOMPARE(items->model()->rowCount(), 2);
    QVERIFY(!log.painted(items->viewport()));

    // The design list draws the rows that changed, nothing else.
    const auto *list = window.findChild<QTableView *>(u"DBGrid1"_s);
    const int rowCount = list->model()->rowCount();
    QRegion rows;
    QRegion indicators;
    int column = -1;
    for (int c = 0; c < list->model()->columnCount(); ++c) {
        if (list->model()->headerData(c, Qt::Horizontal).toString() == changedColumn)
            column = c;
    }
    for (const int back : changedRows) {
        const int row = rowCount + back;
        // A cell's grid line may be drawn with it.
        rows += column < 0
                    ? QRect(0, list->rowViewportPosition(row), list->viewport()->width(),
                            list->rowHeight(row))
                    : list->visualRect(list->model()->index(row, column)).adjusted(-1, -1, 1, 1);
        indicators += QRect(0, list->verticalHeader()->sectionViewportPosition(row),
                            list->verticalHeader()->viewport()->width(), list->rowHeight(row));
    }
    QVERIFY(log.painted(list->viewport()));
    QCOMPARE(log.region(list->viewport()) - rows, QRegion());
    QCOMPARE(log.region(list->verticalHeader()->viewport()) - indicators, QRegion());
    QVERIFY(!log.painted(list));
    // Every title is highlighted for the selected row, before and after.
    QVERIFY(!log.painted(list->horizontalHeader()->viewport()));
}

void tst_Repaints::titlesAreDrawnWhenTheirHighlightChanges()
{
    WindowFixture fixture;
    fixture.addDesign(u"Twin A"_s, twin + u" HS=10"_s, twinItems);
    fixture.addDesign(u"Twin B"_s, twin + u" HS=11"_s, twinItems);
    fixture.start();
    auto *list = fixture.main().findChild<QTableView *>(u"DBGrid1"_s);
    QWidget *titles = list->horizontalHeader()->viewport();
    waitUntilStill();

    // Every row selected selects every column: each title shows it.
    PaintLog log;
    list->selectAll();
    QTest::qWait(50);
    QCOMPARE(QRegion(titles->rect()) - log.region(titles), QRegion());
}

void tst_Repaints::activationDrawsViewsOnlyWhenColoursDiffer_data()
{
    QTest::addColumn<bool>("coloursDiffer");
    QTest::newRow("same active and inactive colours") << false;
    QTest::newRow("an inactive selection of its own") << true;
}

// The window manager activates the window right after its first image: the
// item views draw nothing again unless their inactive colours differ.
void tst_Repaints::activationDrawsViewsOnlyWhenColoursDiffer()
{
    QFETCH(bool, coloursDiffer);

    WindowFixture fixture;
    fixture.addDesign(u"Twin A"_s, twin + u" HS=10"_s, twinItems);
    fixture.start();
    TfrmMain &window = fixture.main();
    if (coloursDiffer) {
        QPalette colours = window.palette();
        colours.setColor(QPalette::Inactive, QPalette::Highlight, Qt::darkGray);
        window.setPalette(colours);
    }
    waitUntilStill();

    PaintLog log;
    for (const QEvent::Type type : {QEvent::WindowDeactivate, QEvent::WindowActivate}) {
        QEvent event(type);
        QCoreApplication::sendEvent(&window, &event);
    }
    QTest::qWait(50);

    // A view with colours of its own keeps them whatever the window's say.
    const auto *list = window.findChild<QTableView *>(u"DBGrid1"_s);
    QCOMPARE(!list->viewport()->palette().isEqual(QPalette::Active, QPalette::Inactive),
             coloursDiffer);
    const QList<QAbstractItemView *> views = window.findChildren<QAbstractItemView *>();
    QVERIFY(views.size() >= 3);
    for (const QAbstractItemView *view : views) {
        const QWidget *viewport = view->viewport();
        if (view->isVisible())
            QVERIFY2(log.painted(viewport) ==
                         !viewport->palette().isEqual(QPalette::Active, QPalette::Inactive),
                     qPrintable(view->objectName()));
    }
}

QTEST_MAIN(tst_Repaints)
#include "tst_repaints.moc"

// A shown grid that gets a design's items one by one lays itself out, moves
// its selection and scrolls for each, and the slots were written twice over:
// a load hands the list, the selection and the slots over once.
void tst_Repaints::aLoadHandsTheItemsOverWhole()
{
    WindowFixture fixture;
    fixture.addDesign(u"Pair A"_s, twin + u" HS=10"_s, twinItems);
    fixture.addDesign(u"Pair B"_s, twin + u" HS=10"_s,
                      u"Weapon1=LSR-S Weapon2=LSR-M Weapon3=FLM"_s);
    fixture.start();
    TfrmMain &window = fixture.main();
    window.sqlMechs().last();
    QCOMPARE(window.weapons().count(), 3);
    waitUntilStill();

    const auto *items = window.findChild<QTableView *>(u"grdWeapons"_s);
    QSignalSpy resets(&window.weapons(), &QAbstractItemModel::modelReset);
    QSignalSpy appended(&window.weapons(), &QAbstractItemModel::rowsInserted);
    QSignalSpy selected(items->selectionModel(), &QItemSelectionModel::currentRowChanged);
    QSignalSpy slotWrites(&window.criticals(), &CriticalSlots::slotChanged);
    fixture.clickNav("DBNavigatorSpec2", "nbPrior");

    QCOMPARE(window.weapons().count(), 2);
    QCOMPARE(resets.count(), 1);
    QCOMPARE(appended.count(), 0);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(items->currentIndex().row(), 1);
    QVERIFY(!slotWrites.isEmpty());
    QSet<int> written;
    for (const QList<QVariant> &write : slotWrites) {
        const int index = write.at(0).toInt();
        QVERIFY2(!written.contains(index), qPrintable(u"slot %1 written twice"_s.arg(index)));
        written.insert(index);
    }
}
