/*
 * Tests the window that sets several designs side by side. Before each test four designs with
 * known differences are stored in a fresh fixture; compare() turns their names into keys, opens
 * the window through the main window and keeps it in m_window, and cell() reads the table of that
 * window, so compare() has to come first. Expected figures come from storedSummary(), which loads
 * a design again without the window, or from labels of the main and Details windows. The tests of
 * the selection work on the design grid with real clicks and keys instead.
 */
#include "model/DesignLoad.h"
#include "model/Summary.h"
#include "store/Dataset.h"
#include "support/WindowFixture.h"
#include "ui/compare/CompareChart.h"
#include "ui/compare/CompareRows.h"
#include "ui/compare/TfrmCompare.h"
#include "ui/details/DamageChart.h"
#include "ui/details/TfrmDetail.h"
#include "ui/main/TfrmMain.h"
#include "ui/widgets/TSpinButton.h"

#include <QAction>
#include <QChart>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// 50 tons, a 200-rated reactor, ten heat sinks and 128 points of armour: the
// base of the designs below.
const QString fifty =
    u"MaxTonnage=50 Engine=200 Walking=4 HS=10 JJ=0 InternalH=3 InternalCT=16 InternalT=12 "
    u"InternalA=8 InternalL=12 ArmorH=9 ArmorCT=20 ArmorCTr=6 ArmorLT=14 ArmorLTr=4 ArmorRT=14 "
    u"ArmorRTr=4 ArmorLA=14 ArmorRA=14 ArmorLL=15 ArmorRL=14 LowerArmLeft=1 LowerArmRight=1 "
    u"HandLeft=1 HandRight=1"_s;
// Lighter and faster, with less armour everywhere (82 points).
const QString runner = fifty + u" MaxTonnage=35 Engine=210 Walking=6 InternalCT=11 InternalT=8 "
                               u"InternalA=6 InternalL=8 ArmorH=6 ArmorCT=12 ArmorCTr=4 "
                               u"ArmorLT=10 ArmorLTr=2 ArmorRT=10 ArmorRTr=2 ArmorLA=8 ArmorRA=8 "
                               u"ArmorLL=10 ArmorRL=10"_s;
// Differs from the base in its weapons alone, so any figure the weapons do not touch ties with
// Fifty's.
const QString gunline = fifty + u" Weapon1Pos=8 Weapon2Pos=7 Weapon3Pos=2"_s;
// Paired by number with the positions above: Weapon1, LSR-L, goes with Weapon1Pos=8.
const QString gunlineItems = u"Weapon1=LSR-L Weapon2=LSR-M Weapon3=LSR-S"_s;
// A head armoured past its cap of 9: one broken rule.
const QString overArmoured = fifty + u" ArmorH=12"_s;

// Gives the bare figure of a cell, to compare with a label elsewhere. The extra 1 in the chop
// takes the character between figure and mark, so the marked text of "9" comes back as "9"; text
// without the mark is returned unchanged.
QString withoutMark(QString text)
{
    if (text.endsWith(TfrmCompare::BestMark))
        text.chop(TfrmCompare::BestMark.size() + 1);
    return text;
}

// The index in compareRows() serves as the table's row as well, so the table has to list its rows
// in that order. An unknown label gives -1, for which the table has no item.
int rowOfLabel(const QString &label)
{
    const QList<CompareRow> &rows = compareRows();
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].label == label)
            return r;
    }
    return -1;
}

} // namespace

// The compare window on the real windows offscreen: what each column shows
// against the summary and the Details window, the marks of the best and of
// the differences, the overlaid chart, following the main window's edit, the
// design list's selection that opens it, and its PDF.
class tst_CompareWindow : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each test function, and again for each row of
    // a _data function, so no edit or selection carries over.
    void init();
    void cleanup() { m_fixture.reset(); }

    void columnsShowEachDesignAsStored();
    void marksTheBestAndTheDifferences_data();
    void marksTheBestAndTheDifferences();
    void chartOverlaysTheStaircases();
    void followsAnEditOfTheCurrentDesign();
    void contextMenuTakesTwoToFour_data();
    void contextMenuTakesTwoToFour();
    void plainClickStillMovesTheCurrentDesign();
    void exportsAndPrintsTheComparison();

private:
    Dataset &designs() { return m_fixture->main().sqlMechs(); }
    int rowOf(const QString &name);
    // The name must be that of a design in the list: keyAt's result is dereferenced without a
    // test.
    qint64 keyOf(const QString &name) { return *designs().keyAt(rowOf(name)); }
    TfrmCompare *compare(const QStringList &names);
    QString cell(const QString &label, int column) const;
    Summary storedSummary(const QString &name);

    std::unique_ptr<WindowFixture> m_fixture;
    // Not owned here. Set by compare() and valid only as long as the fixture of the current test.
    TfrmCompare *m_window = nullptr;
};

void tst_CompareWindow::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_fixture->addDesign(u"Fifty"_s, fifty);
    m_fixture->addDesign(u"Runner"_s, runner);
    m_fixture->addDesign(u"Gunline"_s, gunline, gunlineItems);
    m_fixture->addDesign(u"Overarmoured"_s, overArmoured);
    m_fixture->start();
    // The pointer from the previous test belongs to a fixture that cleanup() has destroyed.
    m_window = nullptr;
}

// Looks the row up afresh on each call, so the tests do not depend on where the list puts the
// added designs among the others. Gives -1 for a name not found.
int tst_CompareWindow::rowOf(const QString &name)
{
    for (int row = 0; row < designs().rowCount(); ++row) {
        if (designs().rowValue(row, u"Name"_s).toString() == name)
            return row;
    }
    return -1;
}

// Keys are passed in the order of the names, so column c of the window stands for names[c]. The
// tests index their columns by this.
TfrmCompare *tst_CompareWindow::compare(const QStringList &names)
{
    QList<qint64> keys;
    for (const QString &name : names)
        keys.append(keyOf(name));
    m_window = m_fixture->main().compareDesigns(keys);
    return m_window;
}

// An empty label stands for the last row, the construction rules, which has no entry in
// compareRows(). A missing item reads "(no cell)", so a comparison fails with a readable text
// instead of following a null pointer.
QString tst_CompareWindow::cell(const QString &label, int column) const
{
    const int row = label.isEmpty() ? m_window->figures()->rowCount() - 1 : rowOfLabel(label);
    const QTableWidgetItem *item = m_window->figures()->item(row, column);
    return item ? item->text() : u"(no cell)"_s;
}

// Works from the stored row, not from an edit in progress, and so gives the expected figures
// independently of the compare window. It uses the main window's catalog and locale, so that the
// texts can be compared as they are. Without a stored row the summary is empty.
Summary tst_CompareWindow::storedSummary(const QString &name)
{
    const std::optional<StoredRow> row = designs().storedRow(keyOf(name));
    if (!row)
        return {};
    DesignLoader loader(m_fixture->main().catalog(), m_fixture->main().locale());
    return loader.load(*row).summary;
}

void tst_CompareWindow::columnsShowEachDesignAsStored()
{
    // Every figure of the summary has its row, so a label added later is compared too.
    QStringList labels;
    for (const CompareRow &row : compareRows())
        labels.append(row.label);
    // Compares content and order together: a label missing, added or moved on either side fails
    // here.
    QCOMPARE(labels, summaryLabelNames());

    // Makes Runner, column 1 below, the current design, because the main and Details windows show
    // only the current one and are compared with that column.
    designs().moveTo(rowOf(u"Runner"_s));
    const QStringList names{u"Fifty"_s, u"Runner"_s, u"Overarmoured"_s};
    QVERIFY(compare(names));
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->isModal());
    QTableWidget *table = m_window->figures();
    QCOMPARE(table->columnCount(), 3);
    // One row more than the figures, for the construction rules.
    QCOMPARE(table->rowCount(), int(compareRows().size()) + 1);
    for (int c = 0; c < names.size(); ++c) {
        QCOMPARE(table->horizontalHeaderItem(c)->text(), names[c]);
        // Loaded once per column, outside the loop over the rows.
        const Summary summary = storedSummary(names[c]);
        for (const CompareRow &row : compareRows())
            QCOMPARE(withoutMark(cell(row.label, c)), summary.label(row.label));
    }
    // The current design reads as the main window and the Details window show it.
    QCOMPARE(withoutMark(cell(u"lblRunning"_s, 1)),
             m_fixture->main().findChild<QLabel *>(u"lblRunning"_s)->text());
    QCOMPARE(withoutMark(cell(u"lblCostTotal"_s, 1)),
             m_fixture->detail().findChild<QLabel *>(u"lblCostTotal"_s)->text());
    // The rules row: the check's own reason for the broken one.
    QCOMPARE(cell(QString(), 0), u"obeyed"_s);
    // Looks for the reason within the cell rather than matching its whole text. Overarmoured sets
    // ArmorH=12 against a cap of 9.
    QVERIFY2(cell(QString(), 2).contains(u"Head armour 12 is above its cap of 9"_s),
             qPrintable(cell(QString(), 2)));
    // Two designs obey the rules and one breaks them, so the header of the rules row carries the
    // mark for a difference too.
    QVERIFY(table->verticalHeaderItem(table->rowCount() - 1)
                ->text()
                .endsWith(TfrmCompare::DiffersMark));

    // Esc closes it.
    m_window->activateWindow();
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
}

// Each row gives the columns expected to carry the best mark and whether the row's header is
// marked as differing. The two are independent: a row may differ without any best.
void tst_CompareWindow::marksTheBestAndTheDifferences_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QList<int>>("best");
    QTest::addColumn<bool>("differs");

    // Fifty, Runner, Gunline.
    QTest::newRow("more is better") << u"lblRunning"_s << QList<int>{1} << true;
    QTest::newRow("less is better") << u"lblCostTotal"_s << QList<int>{1} << true;
    // The cost of a single part differs, yet no column is best, unlike the total above.
    QTest::newRow("what a part costs") << u"lblCostHands"_s << QList<int>{} << true;
    // Fifty and Gunline tie ahead of Runner and both are marked. A tie of all three, as in the
    // next row, marks none.
    QTest::newRow("a tie at the top") << u"lblAWH"_s << QList<int>{0, 2} << true;
    // All three designs have JJ=0, which Runner and Gunline take over from the base.
    QTest::newRow("all the same") << u"lblJumping"_s << QList<int>{} << false;
    QTest::newRow("a text") << u"lblClass"_s << QList<int>{} << true;
    QTest::newRow("what a part weighs") << u"lblWeightEngine"_s << QList<int>{} << true;
}

void tst_CompareWindow::marksTheBestAndTheDifferences()
{
    QFETCH(QString, label);
    QFETCH(QList<int>, best);
    QFETCH(bool, differs);

    QVERIFY(compare({u"Fifty"_s, u"Runner"_s, u"Gunline"_s}));
    const int row = rowOfLabel(label);
    QVERIFY(row >= 0);
    for (int c = 0; c < 3; ++c) {
        const QTableWidgetItem *item = m_window->figures()->item(row, c);
        // Each check below compares with this flag in both directions, so a column that is not
        // best must also be free of star, bold type and the spoken ", best".
        const bool marked = best.contains(c);
        // Bold and a star: the mark survives black and white and a screen reader.
        QVERIFY2(item->text().endsWith(TfrmCompare::BestMark) == marked, qPrintable(item->text()));
        QCOMPARE(item->font().bold(), marked);
        QCOMPARE(item->data(Qt::AccessibleTextRole).toString().endsWith(u", best"_s), marked);
    }
    // The mark for a difference sits on the row's header, not in the cells.
    QCOMPARE(
        m_window->figures()->verticalHeaderItem(row)->text().endsWith(TfrmCompare::DiffersMark),
        differs);
}

void tst_CompareWindow::chartOverlaysTheStaircases()
{
    const QStringList names{u"Fifty"_s, u"Runner"_s, u"Gunline"_s};
    QVERIFY(compare(names));
    const QList<QAbstractSeries *> series = m_window->chart()->series();
    QCOMPARE(series.size(), 3);
    // Sets drop duplicates, so three entries at the end mean that no two lines share a dash
    // pattern or a colour.
    QSet<Qt::PenStyle> styles;
    QSet<QRgb> colours;
    for (int i = 0; i < names.size(); ++i) {
        const auto *line = qobject_cast<QLineSeries *>(series[i]);
        QVERIFY(line);
        QCOMPARE(line->name(), names[i]);
        styles.insert(line->pen().style());
        // rgb() leaves out the alpha, so lines that differ in transparency alone would count as
        // one colour.
        colours.insert(line->pen().color().rgb());
        // The staircase the Details window draws for the design.
        QMap<double, double> points;
        const Summary summary = storedSummary(names[i]);
        // Ranges count from 1 and the array from 0: range 1 reads damagePoints[0], and the last
        // range reads index ProfileRanges - 1.
        for (int range = 1; range <= ProfileRanges; ++range)
            points.insert(range, summary.damagePoints[std::size_t(range - 1)]);
        QCOMPARE(line->points(), DamageChart::staircaseOf(points));
    }
    // Told apart by the dashes alone, and by the colours.
    QCOMPARE(styles.size(), 3);
    QCOMPARE(colours.size(), 3);
    QVERIFY(styles.contains(Qt::SolidLine));
    QVERIFY(m_window->chart()->legend()->isVisible());
    // With this shape the legend shows a small piece of each line, so the dashes can be matched
    // there without the colours.
    QCOMPARE(m_window->chart()->legend()->markerShape(), QLegend::MarkerShapeFromSeries);
}

void tst_CompareWindow::followsAnEditOfTheCurrentDesign()
{
    // Fifty is both the current design and column 0, so the edit below has to show in that column
    // and nowhere else.
    designs().moveTo(rowOf(u"Fifty"_s));
    QVERIFY(compare({u"Fifty"_s, u"Runner"_s, u"Gunline"_s}));
    // Kept with its mark, if it has one, so that the check after the cancel covers the mark as
    // well as the figure.
    const QString storedRunning = cell(u"lblRunning"_s, 0);
    const QString runnerCost = cell(u"lblCostTotal"_s, 1);
    QLabel *running = m_fixture->main().findChild<QLabel *>(u"lblRunning"_s);
    QLabel *cost = m_fixture->detail().findChild<QLabel *>(u"lblCostTotal"_s);
    auto *walking = m_fixture->main().findChild<TSpinButton *>(u"spnWalking"_s);

    m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    QTest::mouseClick(walking->upButton(), Qt::LeftButton);
    // Proves that the click changed the figure. Without it the next comparisons would also pass if
    // the edit had done nothing.
    QVERIFY(running->text() != withoutMark(storedRunning));
    QCOMPARE(withoutMark(cell(u"lblRunning"_s, 0)), running->text());
    QCOMPARE(withoutMark(cell(u"lblCostTotal"_s, 0)), cost->text());
    QCOMPARE(cell(u"lblCostTotal"_s, 1), runnerCost);

    // Dropped, the edit leaves the stored figures.
    m_fixture->clickNav("DBNavigatorSpec3", "nbCancel");
    QCOMPARE(cell(u"lblRunning"_s, 0), storedRunning);

    // Stored, then left for another design: the column shows what was stored.
    m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    QTest::mouseClick(walking->upButton(), Qt::LeftButton);
    // Read before the post and the move, after which the label shows another design.
    const QString edited = running->text();
    m_fixture->clickNav("DBNavigatorSpec3", "nbPost");
    // Another writer stores a design shown meanwhile: the next move shows it as stored.
    QSqlQuery update(QSqlDatabase::database(u"KalvoranDB"_s));
    // Goes straight to the database, past the dataset. Engine rises with Walking to keep the ratio
    // of the designs above: 50 tons times 4 is 200, times 6 is 300.
    QVERIFY(update.exec(u"UPDATE Mechs SET Walking = 6, Engine = 300 WHERE Name = 'Gunline'"_s));
    designs().moveTo(rowOf(u"Runner"_s));
    // Shows first that the post reached the store, so a failure on the next line points to the
    // column and not to the saving.
    QCOMPARE(storedSummary(u"Fifty"_s).label(u"lblRunning"_s), edited);
    QCOMPARE(withoutMark(cell(u"lblRunning"_s, 0)), edited);
    // Gunline's Walking went from 4 to 6. The mark is stripped because the figure may now be among
    // the best.
    QCOMPARE(withoutMark(cell(u"lblRunning"_s, 2)), u"9"_s);
}

// Covers both edges of the accepted range: 1 and 2 at the lower end, 4 and 5 at the upper.
void tst_CompareWindow::contextMenuTakesTwoToFour_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("one") << 1 << false;
    QTest::newRow("two") << 2 << true;
    QTest::newRow("four") << 4 << true;
    QTest::newRow("five") << 5 << false;
}

void tst_CompareWindow::contextMenuTakesTwoToFour()
{
    QFETCH(int, selected);
    QFETCH(bool, enabled);

    auto *grid = m_fixture->main().findChild<QTableView *>(u"DBGrid1"_s);
    QAction *item = nullptr;
    for (QAction *action : grid->actions()) {
        if (action->objectName() == u"actCompareSelected")
            item = action;
    }
    QVERIFY(item);
    QCOMPARE(item->text(), u"&Compare..."_s);
    // Under this policy Qt builds the context menu from the grid's own actions, so the state of
    // the action checked below is what the menu shows.
    QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);

    const QStringList names{u"Fifty"_s, u"Runner"_s, u"Gunline"_s, u"Overarmoured"_s};
    grid->setFocus();
    // The row has to be scrolled into view first: visualRect() of a row out of sight lies outside
    // the viewport, and the click would miss it.
    grid->scrollTo(grid->model()->index(rowOf(names[0]), 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(rowOf(names[0]), 0)).center());
    QCOMPARE(designs().currentRow(), rowOf(names[0]));
    for (int i = 1; i < selected; ++i) {
        // Only four names are known, so the fifth click takes row 0. That row must not hold one of
        // the four, since a Ctrl+click on a selected row takes it out again.
        const int row = i < names.size() ? rowOf(names[i]) : 0;
        grid->scrollTo(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid->visualRect(grid->model()->index(row, 0)).center());
    }
    // Confirms that the clicks made the intended selection before the action is judged by it.
    QCOMPARE(grid->selectionModel()->selectedRows().size(), selected);
    QCOMPARE(item->isEnabled(), enabled);

    // "Compare..." of the Files menu takes the same selection, and says what
    // to do without one it can take.
    m_fixture->prompter().clear();
    m_fixture->main().findChild<QAction *>(u"Compare1"_s)->trigger();
    TfrmCompare *window = m_fixture->main().compareWindow();
    if (enabled) {
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->figures()->columnCount(), selected);
        QCOMPARE(window->figures()->horizontalHeaderItem(0)->text(), names[0]);
        QVERIFY(m_fixture->prompter().asked().isEmpty());
    } else {
        // The window may never have been created, or may exist hidden; both count as not opened.
        QVERIFY(!window || !window->isVisible());
        QCOMPARE(m_fixture->prompter().asked().size(), 1);
        QVERIFY(
            m_fixture->prompter().asked().first().text.startsWith(u"Select two to four designs"_s));
    }
}

void tst_CompareWindow::plainClickStillMovesTheCurrentDesign()
{
    auto *grid = m_fixture->main().findChild<QTableView *>(u"DBGrid1"_s);
    QItemSelectionModel *selection = grid->selectionModel();
    // Does not scroll, so the rows clicked in this test have to be in view already.
    const auto clickRow = [grid](int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                          grid->visualRect(grid->model()->index(row, 1)).center());
    };
    const auto selectedRows = [selection] {
        QList<int> rows;
        for (const QModelIndex &index : selection->selectedRows())
            rows.append(index.row());
        // The selection model promises no row order, and after Ctrl+clicks the rows need not come
        // in ascending order.
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    grid->setFocus();

    clickRow(3);
    QCOMPARE(designs().currentRow(), 3);
    QCOMPARE(selectedRows(), QList<int>{3});
    // From row 3 to row 4, which replaces the selection instead of extending it.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(designs().currentRow(), 4);
    QCOMPARE(selectedRows(), QList<int>{4});

    // Several selected: the row reached is still the current design.
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(designs().currentRow(), 5);
    QCOMPARE(selectedRows(), (QList<int>{4, 5}));
    clickRow(1, Qt::ControlModifier);
    QCOMPARE(designs().currentRow(), 1);
    QCOMPARE(selectedRows(), (QList<int>{1, 4, 5}));
    // Taken out again, it stays current and the others stay selected.
    clickRow(4, Qt::ControlModifier);
    QCOMPARE(designs().currentRow(), 4);
    QCOMPARE(selectedRows(), (QList<int>{1, 5}));

    // A plain click and the arrows are one design again.
    clickRow(2);
    QCOMPARE(designs().currentRow(), 2);
    QCOMPARE(selectedRows(), QList<int>{2});
    QTest::keyClick(grid, Qt::Key_Up);
    QCOMPARE(designs().currentRow(), 1);
    QCOMPARE(selectedRows(), QList<int>{1});
    // The navigator's move collapses a selection onto the design it reaches.
    QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
    // Shift+Down has just extended the selection from row 1 to row 2, which is now current, so the
    // next design is row 3, outside the old selection.
    m_fixture->clickNav("DBNavigatorSpec2", "nbNext");
    QCOMPARE(designs().currentRow(), 3);
    QCOMPARE(selectedRows(), QList<int>{3});
}

void tst_CompareWindow::exportsAndPrintsTheComparison()
{
    // Reading the PDF back needs an outside tool. Without it the test is skipped, but fails where
    // CI is "true", so that a build server cannot silently lose this check.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty()) {
        if (qEnvironmentVariable("CI") == u"true"_s)
            QFAIL("pdftotext (poppler-utils) is missing");
        QSKIP("pdftotext (poppler-utils) is not installed");
    }
    const QStringList names{u"Fifty"_s, u"Runner"_s, u"Gunline"_s};
    QVERIFY(compare(names));
    QTemporaryDir folder;
    const QString path = folder.filePath(u"comparison.pdf"_s);
    m_fixture->prompter().clear();
    // The answer has to be in place before the click, as the export asks the prompter for its file
    // name while the click is handled.
    m_fixture->prompter().scriptFileName(path);
    QTest::mouseClick(m_window->findChild<QPushButton *>(u"cmdExportPdf"_s), Qt::LeftButton);
    QCOMPARE(m_fixture->prompter().asked().size(), 1);
    QCOMPARE(m_fixture->prompter().asked().first().kind, u"saveFileName"_s);

    QProcess extract;
    // The last argument, "-", sends the text to standard output, and -layout keeps the arrangement
    // of the page.
    extract.start(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    // False when the tool did not start or took longer than 30 seconds.
    QVERIFY(extract.waitForFinished(30000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    for (const QString &name : names)
        QVERIFY2(text.contains(name), qPrintable(name + u" not in:\n"_s + text));
    for (const QString &figure :
         {u"Running"_s, u"Total cost"_s, u"Construction rules"_s, u"Range/Damage Chart"_s})
        QVERIFY2(text.contains(figure), qPrintable(figure + u" not in:\n"_s + text));
    // Ties the page to the figures on screen. Fifty is not the cheapest of the three, so this cell
    // is a bare figure without a mark.
    QVERIFY(text.contains(cell(u"lblCostTotal"_s, 0)));

    // Printing paints the same page through the Prompter's print dialog.
    m_fixture->prompter().clear();
    m_fixture->prompter().scriptPrinter(QPageSize(QPageSize::A4));
    QTest::mouseClick(m_window->findChild<QPushButton *>(u"cmdPrint"_s), Qt::LeftButton);
    QCOMPARE(m_fixture->prompter().printed().size(), 1);
    // The title lists the designs in the order of the columns.
    QCOMPARE(m_fixture->prompter().asked().first().text, u"Comparison of Fifty, Runner, Gunline"_s);
}

// The moc file included below is needed because the Q_OBJECT class is declared in this source file
// and not in a header.
QTEST_MAIN(tst_CompareWindow)
#include "tst_comparewindow.moc"
