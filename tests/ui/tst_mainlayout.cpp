#include "model/EquipmentCatalog.h"
#include "model/WeaponList.h"
#include "support/WindowFixture.h"
#include "ui/compare/TfrmCompare.h"
#include "ui/crits/TfrmCrits.h"
#include "ui/details/DamageChart.h"
#include "ui/details/TfrmDetail.h"
#include "ui/main/MainLayout.h"
#include "ui/main/TfrmMain.h"
#include "ui/main/WindowSettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

// The main window at sizes and fonts other than the form's: where the extra
// room goes, what a small window scrolls, and that the form's positions
// follow the font.
class tst_MainLayout : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formPositionsAtTheFormSize_data();
    void formPositionsAtTheFormSize();
    void scrollAreaFollowsTheHeightAtTheFormWidth_data();
    void scrollAreaFollowsTheHeightAtTheFormWidth();
    void largerWindowGivesTheListsRoom_data();
    void largerWindowGivesTheListsRoom();
    void smallerWindowScrollsToEveryControl();
    void namesShowInFullInALargeWindow();
    void userColumnWidthsStay();
    void positionsFollowTheFont_data();
    void positionsFollowTheFont();
    void detailWindowGrowsTheChart();
    void arrangementIsRememberedBetweenRuns();
    void nothingIsRememberedWithoutAFile();
    void ontoScreen_data();
    void ontoScreen();

private:
    TfrmMain &main() { return m_fixture->main(); }
    template <typename T = QWidget> T *control(const QString &name)
    {
        auto *widget = main().findChild<T *>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }
    void resize(int width, int height);

    std::unique_ptr<WindowFixture> m_fixture;
};

void tst_MainLayout::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_fixture->start();
}

void tst_MainLayout::cleanup()
{
    m_fixture.reset();
}

void tst_MainLayout::resize(int width, int height)
{
    main().resize(width, height);
    QTRY_COMPARE(main().size(), QSize(width, height));
    QApplication::processEvents();
}

void tst_MainLayout::formPositionsAtTheFormSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("form");
    const struct {
        const char *name;
        QRect form;
    } rows[] = {
        {"DBNavigatorSpec2", {4, 4, 229, 25}},
        {"DBNavigatorSpec3", {464, 4, 109, 25}},
        {"edSearch", {660, 6, 121, 21}},
        {"DBGrid1", {4, 36, 781, 120}},
        {"ScrollBox1", {4, 164, 781, 357}},
        {"pnlDesign", {0, 0, 761, 536}},
        {"grpName", {4, 8, 749, 89}},
        {"grpArmor", {220, 100, 345, 269}},
        {"grpWeight", {568, 100, 185, 161}},
        {"grdWeapons", {568, 264, 185, 201}},
        {"grpEquipment", {4, 372, 421, 161}},
        {"DBGrid2", {8, 48, 405, 105}},
        {"cmdAllocateCrits", {432, 440, 129, 25}},
        {"lblMaxHeat", {432, 472, 126, 12}},
        {"Label42", {560, 520, 28, 12}},
    };
    for (const auto &row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << row.form;
}

void tst_MainLayout::formPositionsAtTheFormSize()
{
    // The window opens at the form's size, and a trip to a large size and
    // back leaves every control where the form puts it.
    QFETCH(QString, name);
    QFETCH(QRect, form);
    QCOMPARE(main().size(), QSize(800, 594));
    QCOMPARE(control(name)->geometry(), form);
    resize(1600, 1000);
    resize(800, 594);
    QCOMPARE(control(name)->geometry(), form);
}

void tst_MainLayout::scrollAreaFollowsTheHeightAtTheFormWidth_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("scrollHeight");
    QTest::newRow("300") << 300 << 63;
    QTest::newRow("form") << 594 << 357;
    QTest::newRow("taller than the panel") << 1000 << 763;
}

void tst_MainLayout::scrollAreaFollowsTheHeightAtTheFormWidth()
{
    QFETCH(int, height);
    QFETCH(int, scrollHeight);
    resize(800, height);
    auto *scroll = control<QScrollArea>(u"ScrollBox1"_s);
    QCOMPARE(scroll->geometry(), QRect(4, 164, 781, scrollHeight));
    QCOMPARE(control(u"DBGrid1"_s)->geometry(), QRect(4, 36, 781, 120));
}

void tst_MainLayout::largerWindowGivesTheListsRoom_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wider") << QSize(1280, 594);
    QTest::newRow("taller") << QSize(800, 1000);
    QTest::newRow("laptop") << QSize(1280, 800);
    QTest::newRow("maximised") << QSize(1600, 1000);
}

void tst_MainLayout::largerWindowGivesTheListsRoom()
{
    QFETCH(QSize, size);
    resize(size.width(), size.height());
    const int wider = size.width() - 800;
    QCOMPARE(control(u"DBGrid1"_s)->width(), 781 + wider);
    QCOMPARE(control(u"ScrollBox1"_s)->width(), 781 + wider);

    // Once the panel fits, it scrolls no more, and the rest of the height
    // goes to the lists.
    auto *scroll = control<QScrollArea>(u"ScrollBox1"_s);
    auto *panel = control(u"pnlDesign"_s);
    const bool fits = size.height() >= 594 + 536 - 357 + 2 * scroll->frameWidth();
    QCOMPARE(scroll->verticalScrollBar()->isVisible(), !fits);
    QVERIFY(!scroll->horizontalScrollBar()->isVisible());
    QCOMPARE(panel->width(), 761 + wider);
    if (fits)
        QCOMPARE(panel->height(), scroll->viewport()->height());
    const int listRows = control(u"DBGrid1"_s)->height() - 120;
    if (fits && wider > 0)
        QVERIFY2(listRows > 0, "the design list shows more rows");
    else
        QCOMPARE(listRows, 0);

    for (const char *grid : {"DBGrid2", "grdWeapons"}) {
        const QString name = QString::fromLatin1(grid);
        QVERIFY2(control(name)->width() >= (name == u"DBGrid2" ? 405 : 185) + wider / 2 - 1, grid);
        QCOMPARE(control(name)->height() - (name == u"DBGrid2" ? 105 : 201), panel->height() - 536);
    }

    // Nothing of the panel overlaps or leaves it.
    const QList<QWidget *> parts = panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *part : parts) {
        QVERIFY2(panel->rect().contains(part->geometry()), qPrintable(part->objectName()));
        for (QWidget *other : parts) {
            if (other != part && other->isVisible() && part->isVisible())
                QVERIFY2(!part->geometry().intersects(other->geometry()),
                         qPrintable(part->objectName() + u" and "_s + other->objectName()));
        }
    }
}

void tst_MainLayout::smallerWindowScrollsToEveryControl()
{
    // The controls at the right of the tool row used to be cut off; they
    // are reached by scrolling now, at the form's own positions.
    resize(500, 300);
    auto *outer = control<QScrollArea>(u"scrlWindow"_s);
    QVERIFY(outer->horizontalScrollBar()->isVisible());
    for (const char *name : {"edSearch", "DBNavigatorSpec3", "ScrollBox1"})
        QVERIFY2(outer->widget()->rect().contains(control(QString::fromLatin1(name))->geometry()),
                 name);
    outer->horizontalScrollBar()->setValue(outer->horizontalScrollBar()->maximum());
    QWidget *search = control(u"edSearch"_s);
    const QRect shown(search->mapTo(outer->viewport(), QPoint()), search->size());
    QVERIFY(outer->viewport()->rect().contains(shown));
    QCOMPARE(search->geometry(), QRect(660, 6, 121, 21));
}

void tst_MainLayout::namesShowInFullInALargeWindow()
{
    // 32 installed items, those with the longest names of the catalogue.
    QList<EquipmentItem> items = main().catalog().items();
    std::sort(items.begin(), items.end(), [](const EquipmentItem &a, const EquipmentItem &b) {
        return a.abbrev.size() > b.abbrev.size();
    });
    for (int n = 0; n < 32; ++n)
        main().weapons().addEquipment(items[n % items.size()], u"___"_s);
    resize(1280, 800);

    for (const char *name : {"grdWeapons", "DBGrid2"}) {
        auto *grid = control<QTableView>(QString::fromLatin1(name));
        const QAbstractItemModel *model = grid->model();
        QVERIFY(model->rowCount() >= 32);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString text = model->index(row, 0).data().toString();
            // The text and the cell's margins on either side.
            const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
            QVERIFY2(grid->fontMetrics().horizontalAdvance(text) + margins <= grid->columnWidth(0),
                     qPrintable(QString::fromLatin1(name) + u": "_s + text));
        }
        // The grid shows its name column whole.
        QVERIFY2(grid->columnViewportPosition(0) + grid->columnWidth(0) <=
                     grid->viewport()->width(),
                 name);
    }
    // The form's size keeps the form's column widths.
    resize(800, 594);
    QCOMPARE(control<QTableView>(u"grdWeapons"_s)->columnWidth(0), 40);
}

void tst_MainLayout::userColumnWidthsStay()
{
    auto *grid = control<QTableView>(u"grdWeapons"_s);
    grid->horizontalHeader()->resizeSection(0, 90);
    resize(1600, 1000);
    QCOMPARE(grid->columnWidth(0), 90);
    resize(800, 594);
    QCOMPARE(grid->columnWidth(0), 90);
    QCOMPARE(main().mainLayout().userWidths(grid), (QMap<QString, int>{{u"Name"_s, 90}}));
}

void tst_MainLayout::positionsFollowTheFont_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("pixels");
    QTest::newRow("11 px") << 0.0 << 11;
    QTest::newRow("9 pt") << 9.0 << 0;
    QTest::newRow("11 pt") << 11.0 << 0;
}

void tst_MainLayout::positionsFollowTheFont()
{
    QFETCH(double, points);
    QFETCH(int, pixels);
    QFont font = QApplication::font();
    if (pixels > 0)
        font.setPixelSize(pixels);
    else
        font.setPointSizeF(points);
    QApplication::setFont(font);
    QApplication::processEvents();
    const double scale = main().mainLayout().scale();
    // By the font's size, or a little more where its hinted text is wider.
    const double size = pixels > 0 ? 1.0 : points * main().logicalDpiY() / 72.0 / 11.0;
    QVERIFY2(scale >= size && scale < size * 1.05, qPrintable(QString::number(scale)));
    if (pixels == 11)
        QCOMPARE(scale, 1.0);
    QCOMPARE(QFontInfo(control(u"lblMaxHeat"_s)->font()).pixelSize(), QFontInfo(font).pixelSize());
    resize(main().mainLayout().defaultWindowSize().width(),
           main().mainLayout().defaultWindowSize().height());
    QCOMPARE(control(u"grdWeapons"_s)->geometry(), MainRoom::scaled({568, 264, 185, 201}, scale));
    QCOMPARE(control(u"DBGrid1"_s)->geometry(), MainRoom::scaled({4, 36, 781, 120}, scale));

    // Every caption fits its control.
    for (QWidget *widget : main().findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&main()))
            continue;
        const QFontMetrics metrics = widget->fontMetrics();
        QString text;
        int room = 0;
        if (auto *label = qobject_cast<QLabel *>(widget); label && !label->wordWrap()) {
            text = label->text().remove(u'&');
            room = label->contentsRect().width() - 2 * label->margin();
        } else if (auto *box = qobject_cast<QCheckBox *>(widget)) {
            text = box->text();
            room = box->width() - (box->sizeHint().width() -
                                   metrics.horizontalAdvance(QString(text).remove(u'&')));
            text.remove(u'&');
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            text = group->title();
            room = group->width() - 8;
        } else if (auto *button = qobject_cast<QPushButton *>(widget)) {
            text = button->text().remove(u'&');
            room = button->width() - 4;
            // A caption of two lines (the narrow "Suggest Loadout...") needs
            // their height as well.
            const qsizetype lines = text.count(u'\n') + 1;
            QVERIFY2(lines == 1 || lines * metrics.lineSpacing() <= button->height() - 4,
                     qPrintable(widget->objectName() + u" is too low for its lines"_s));
        }
        if (text.isEmpty() || widget->objectName().startsWith(u"qt_"))
            continue;
        // Each line of the caption, the widest one deciding.
        int needs = 0;
        for (const QString &line : text.split(u'\n'))
            needs = std::max(needs, metrics.horizontalAdvance(line));
        QVERIFY2(needs <= room,
                 qPrintable(widget->objectName() + u": "_s + text + u" needs "_s +
                            QString::number(needs) + u", has "_s + QString::number(room)));
    }
}

void tst_MainLayout::detailWindowGrowsTheChart()
{
    TfrmDetail &detail = m_fixture->detail();
    QCOMPARE(detail.minimumSize(), QSize(428, 432));
    QCOMPARE(detail.RDGraph()->geometry(), QRect(4, 258, 420, 146));
    detail.show();
    detail.resize(900, 800);
    QApplication::processEvents();
    QCOMPARE(detail.RDGraph()->geometry(), QRect(4, 258, 892, 514));
    auto *ok = detail.findChild<QWidget *>(u"cmdOK"_s);
    QCOMPARE(ok->geometry(), QRect(4, 774, 892, 24));
    detail.resize(428, 432);
    QApplication::processEvents();
    QCOMPARE(ok->geometry(), QRect(4, 406, 420, 24));
    detail.accept();
}

void tst_MainLayout::arrangementIsRememberedBetweenRuns()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"windows.ini"_s);
    m_fixture->stop();
    m_fixture->start(path);
    QVERIFY(!main().findChild<QAction *>(u"OptionManyMessages"_s)->isChecked());
    main().findChild<QAction *>(u"OptionManyMessages"_s)->trigger();
    // The offscreen platform's screen is 800 × 800.
    resize(700, 500);
    main().move(30, 40);
    control<QTableView>(u"DBGrid2"_s)->horizontalHeader()->resizeSection(1, 77);
    TfrmDetail &detail = m_fixture->detail();
    QTimer::singleShot(0, &detail, [&detail] {
        detail.resize(600, 500);
        detail.move(50, 60);
        detail.accept();
    });
    detail.exec();
    // The compare window is made when first shown, and takes its place then.
    const QList<qint64> pair{*main().sqlMechs().keyAt(0), *main().sqlMechs().keyAt(1)};
    QWidget *compare = main().compareDesigns(pair);
    QVERIFY(compare);
    compare->resize(640, 420);
    compare->move(60, 70);
    m_fixture->stop();

    QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(settings.value(u"Options/LotsOfMessages"_s).toBool(), true);
    QCOMPARE(settings.value(u"MainWindow/width"_s).toInt(), 700);
    // Only what was shown has a place of its own: the Criticals window was not.
    QVERIFY(!settings.contains(u"Criticals/x"_s));

    m_fixture->start(path);
    QCOMPARE(main().size(), QSize(700, 500));
    QCOMPARE(main().pos(), QPoint(30, 40));
    QVERIFY(main().findChild<QAction *>(u"OptionManyMessages"_s)->isChecked());
    QCOMPARE(control<QTableView>(u"DBGrid2"_s)->columnWidth(1), 77);
    TfrmDetail &again = m_fixture->detail();
    QCOMPARE(again.size(), QSize(600, 500));
    QPoint shownAt;
    QTimer::singleShot(0, &again, [&again, &shownAt] {
        shownAt = again.pos();
        again.accept();
    });
    again.exec();
    QCOMPARE(shownAt, QPoint(50, 60));
    QWidget *compareAgain = main().compareDesigns(pair);
    QVERIFY(compareAgain);
    QCOMPARE(compareAgain->size(), QSize(640, 420));
    QCOMPARE(compareAgain->pos(), QPoint(60, 70));

    // A run that never compares, nor opens the Details window (which it then
    // never makes), keeps their places for the next.
    m_fixture->stop();
    m_fixture->start(path);
    m_fixture->stop();
    QSettings kept(path, QSettings::IniFormat);
    QCOMPARE(kept.value(u"Compare/width"_s).toInt(), 640);
    QCOMPARE(kept.value(u"Details/x"_s).toInt(), 50);
    QCOMPARE(kept.value(u"Details/width"_s).toInt(), 600);
    m_fixture->start(path);
    QCOMPARE(m_fixture->detail().size(), QSize(600, 500));
}

void tst_MainLayout::nothingIsRememberedWithoutAFile()
{
    // The fixture's windows keep no file: what one test ticks, the next
    // start does not see.
    main().findChild<QAction *>(u"OptionManyMessages"_s)->trigger();
    resize(1000, 700);
    m_fixture->stop();
    m_fixture->start();
    QVERIFY(!main().findChild<QAction *>(u"OptionManyMessages"_s)->isChecked());
    QCOMPARE(main().size(), QSize(800, 594));
}

void tst_MainLayout::ontoScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("placed");
    // Two screens side by side: 1600 × 1000 and, right of it, 1280 × 1024.
    QTest::newRow("on the first") << QRect(100, 50, 800, 594) << QRect(100, 50, 800, 594);
    QTest::newRow("on the second") << QRect(1700, 10, 800, 594) << QRect(1700, 10, 800, 594);
    QTest::newRow("across both") << QRect(1200, 10, 800, 594) << QRect(1200, 10, 800, 594);
    QTest::newRow("title bar above every screen")
        << QRect(100, -300, 800, 594) << QRect(400, 203, 800, 594);
    QTest::newRow("far right, a screen since unplugged")
        << QRect(5000, 100, 800, 594) << QRect(400, 203, 800, 594);
    QTest::newRow("only a sliver on the second")
        << QRect(2860, 900, 800, 594) << QRect(1840, 215, 800, 594);
    QTest::newRow("larger than the screen it is on")
        << QRect(1700, 0, 1600, 1200) << QRect(1700, 0, 1280, 1024);
}

void tst_MainLayout::ontoScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, placed);
    QCOMPARE(::ontoScreen(frame, {QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)}), placed);
}

QTEST_MAIN(tst_MainLayout)
#include "tst_mainlayout.moc"
