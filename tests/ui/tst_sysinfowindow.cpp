/*
 * Shows TfrmSysInfo and reads its grid and button back through their object names. Most tests
 * create the window directly and wait until it is exposed, because the grid gets its rows only on
 * showing and geometry is settled by then. The two tests that run it modally queue a click on the
 * button beforehand, which ends the modal loop. Values that depend on the computer are checked by
 * format or against Qt's own readings, while captions come from sysInfoRows.
 */
#include "support/WindowFixture.h"
#include "ui/main/TfrmMain.h"
#include "ui/misc/SystemFacts.h"
#include "ui/misc/TfrmSysInfo.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSysInfo>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QTableWidget *gridOf(QWidget &window)
{
    return window.findChild<QTableWidget *>(u"StringGrid1"_s);
}

QPushButton *doneOf(QWidget &window)
{
    return window.findChild<QPushButton *>(u"BitBtn1"_s);
}

// Looks the caption up in column 0 and returns the text beside it. A missing row gives a text such
// as "(no row OS)", which cannot be mistaken for an empty value.
QString value(QTableWidget *grid, const QString &caption)
{
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (grid->item(row, 0) && grid->item(row, 0)->text() == caption)
            return grid->item(row, 1) ? grid->item(row, 1)->text() : QString();
    }
    return u"(no row "_s + caption + u')';
}

} // namespace

// The real System Info window on the offscreen platform: filled when shown, of
// a fixed size with every row in view, read-only, and opened afresh from the
// Help menu.
class tst_SysInfoWindow : public QObject {
    Q_OBJECT

private slots:
    void filledWhenShown();
    void layoutAndCaption();
    void gridIsReadOnlyAndSelectsWholeRows();
    void doneCloses();
    void helpMenuOpensAFreshModalWindow();
};

void tst_SysInfoWindow::filledWhenShown()
{
    TfrmSysInfo window;
    QTableWidget *grid = gridOf(window);
    QVERIFY(grid);
    // No items exist before the window is shown, so the filling must happen on show and not in the
    // constructor.
    QVERIFY(!grid->item(0, 0));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(grid->rowCount(), 16);
    QCOMPARE(grid->columnCount(), 2);
    // Default facts are enough here, as only the captions are compared and they do not depend on
    // the readings.
    const auto captions = sysInfoRows(SystemFacts(), window.locale());
    for (int row = 0; row < 16; ++row) {
        QVERIFY(grid->item(row, 0) && grid->item(row, 1));
        QCOMPARE(grid->item(row, 0)->text(), captions[row].first);
        QCOMPARE(grid->rowHeight(row), 18);
    }
    // The columns share the grid's width, and every row shows without scrolling.
    const int half = grid->viewport()->width() / 2;
    // Halving rounds down: a viewport 301 pixels wide gives two columns of 150.
    QCOMPARE(grid->columnWidth(0), half);
    QCOMPARE(grid->columnWidth(1), half);
    QVERIFY(!grid->verticalScrollBar()->isVisible());
    QVERIFY(grid->viewport()->height() >= 16 * 18);

    // The readings of this computer, in the rows' formats.
    const QRegularExpression bytes(u"^\\d+ Bytes$"_s);
    // Zero passes here, since a computer without swap has a page file of 0 Bytes. A sign, a
    // fraction or a missing row does not match.
    for (const QString &caption :
         {u"Physical RAM"_s, u"Physical RAM free"_s, u"Page file"_s, u"Page file free"_s})
        QVERIFY2(bytes.match(value(grid, caption)).hasMatch(), qPrintable(caption));
    // A failed read would show as 0 Bytes, which the pattern above lets through.
    QVERIFY(value(grid, u"Physical RAM"_s) != u"0 Bytes"_s);
    QCOMPARE(value(grid, u"Windows directory"_s), u"/"_s);
    // toInt() gives 0 for text that is no number, so a missing row fails as well.
    QVERIFY(value(grid, u"Number of CPUs"_s).toInt() >= 1);
    const QScreen *screen = QGuiApplication::primaryScreen();
    QCOMPARE(value(grid, u"Resolution"_s),
             u"%1x%2"_s.arg(screen->size().width()).arg(screen->size().height()));
    QCOMPARE(value(grid, u"Bits per Pixel"_s), QString::number(screen->depth()));
    QCOMPARE(value(grid, u"Computername"_s), QSysInfo::machineHostName());
    // Accepts a text such as "linux 6.1": kernel type, one space, then major and minor without a
    // patch level.
    QVERIFY(QRegularExpression(u"^"_s + QSysInfo::kernelType() + u" \\d+\\.\\d+$"_s)
                .match(value(grid, u"OS"_s))
                .hasMatch());
}

void tst_SysInfoWindow::layoutAndCaption()
{
    TfrmSysInfo window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), u"System Info"_s);
    QCOMPARE(window.size(), QSize(378, 374));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    // Centred on its screen, give or take the rounding of centres and the frame.
    const QPoint offCentre =
        window.geometry().center() - window.screen()->availableGeometry().center();
    // The horizontal and vertical offsets are added: 1 and 2 make 3 and pass, 3 and 2 make 5 and
    // fail.
    QVERIFY2(offCentre.manhattanLength() <= 4, qPrintable(QString::number(offCentre.x())));

    // "&Done" sits centred below the grid, inside the window.
    const QRect grid = gridOf(window)->geometry();
    // Geometry is relative to the parent, so the checks below hold only while grid and button are
    // direct children of the window.
    const QRect done = doneOf(window)->geometry();
    QCOMPARE(doneOf(window)->text(), u"&Done"_s);
    QVERIFY(window.rect().contains(grid));
    QVERIFY(window.rect().contains(done));
    QVERIFY(done.top() > grid.bottom());
    // One pixel is left for rounding: in a width of 378 the middle is 189, while a button of 75 at
    // x 151 has its centre at 188.
    QVERIFY(qAbs(done.center().x() - window.width() / 2) <= 1);
}

void tst_SysInfoWindow::gridIsReadOnlyAndSelectsWholeRows()
{
    TfrmSysInfo window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableWidget *grid = gridOf(window);
    const QString before = grid->item(3, 1)->text();

    // Item rectangles are in viewport coordinates, so the mouse events go to the viewport and not
    // to the grid.
    const QPoint cell = grid->visualItemRect(grid->item(3, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
    const QList<QTableWidgetItem *> selected = grid->selectedItems();
    // One click selects both cells of the row.
    QCOMPARE(selected.size(), 2);
    for (const QTableWidgetItem *item : selected)
        QCOMPARE(item->row(), 3);

    // Double click, F2 and typing are the usual ways to start editing; an open editor would appear
    // as a line edit inside the viewport.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(grid, u"x"_s);
    QVERIFY(!grid->viewport()->findChild<QLineEdit *>());
    QCOMPARE(grid->item(3, 1)->text(), before);
}

void tst_SysInfoWindow::doneCloses()
{
    TfrmSysInfo window;
    // Queued first, because exec() below blocks until the button is clicked.
    QTimer::singleShot(0, &window, [&] { QTest::mouseClick(doneOf(window), Qt::LeftButton); });
    QCOMPARE(window.exec(), int(QDialog::Accepted));
    QVERIFY(!window.isVisible());
}

void tst_SysInfoWindow::helpMenuOpensAFreshModalWindow()
{
    WindowFixture fixture;
    fixture.start();
    QAction *menuItem = fixture.main().findChild<QAction *>(u"Systeminfo1"_s);
    QVERIFY(menuItem);

    // Becomes null by itself when the window is destroyed, which is how the last check sees that
    // it was released.
    QPointer<TfrmSysInfo> window;
    bool filled = false;
    QTimer::singleShot(0, &fixture.main(), [&] {
        QWidget *modal = QApplication::activeModalWidget();
        window = qobject_cast<TfrmSysInfo *>(modal);
        // Any other modal widget is closed so that trigger() can return; filled then stays false
        // and fails the test.
        if (!window) {
            if (modal)
                modal->close();
            return;
        }
        // The value in the last row stands for the whole grid having been filled.
        filled = gridOf(*window)->item(15, 1) != nullptr;
        QTest::mouseClick(doneOf(*window), Qt::LeftButton);
    });
    menuItem->trigger();
    // The menu item ran the window modally, filled, and released it on return.
    QVERIFY(filled);
    QVERIFY(window.isNull());
}

QTEST_MAIN(tst_SysInfoWindow)
#include "tst_sysinfowindow.moc"
