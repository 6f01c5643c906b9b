#include "model/CriticalSlots.h"
#include "model/DesignLoad.h"
#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "model/SlotPlacement.h"
#include "model/WeaponList.h"
#include "store/Dataset.h"
#include "support/WindowFixture.h"
#include "ui/crits/TfrmCrits.h"
#include "ui/main/TfrmMain.h"
#include "ui/widgets/TDBCheckBoxNew.h"

#include "model/EquipmentCatalog.h"
#include "model/Locations.h"
#include "ui/crits/MechPicture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>

#include <memory>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

const QString base = u"MaxTonnage=75 InternalH=3 InternalCT=23 InternalT=16 InternalA=12 "
                     u"InternalL=16 Walking=4 Engine=300 HS=10 LowerArmLeft=1 HandLeft=1 "
                     u"LowerArmRight=1 HandRight=1"_s;

// "Weapon1=CODE Weapon2=CODE ..." and " Weapon1Pos=7 ..." for count items from first on.
std::pair<QString, QString> items(int first, int count, const QString &code, int location)
{
    QString codes;
    QString positions;
    for (int n = first; n < first + count; ++n) {
        codes += u" Weapon%1=%2"_s.arg(n).arg(code);
        positions += u" Weapon%1Pos=%2"_s.arg(n).arg(location);
    }
    return {codes, positions};
}

} // namespace

// The Criticals window on the real windows offscreen: the locations it offers,
// placing and moving items, and its slot labels following the main window.
class tst_CritsWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyListOffersNothing();
    void twoSlotItemNeverFitsTheHead();
    void movingAnItemFreesItsOldSlots();
    void replacingIntoItsOwnFullLocation();
    void browsingDisablesPlaceInButTheBoxPlaces();
    void armWithActuatorsOffersRoomForOneSlot();
    void labelsFollowChangesWhileHidden();
    void longNamesStayInsideTheirSlots_data();
    void longNamesStayInsideTheirSlots();

    void loadSelectsTheLastItemInBothGrids_data();
    void loadSelectsTheLastItemInBothGrids();
    void ctrlClickKeepsTheRowSelected();
    void removalKeepsTheRowNumber_data();
    void removalKeepsTheRowNumber();
    void clickOnTheSelectedRowOffersAgain();
    void showingOffersTheListLastComputed();
    void madeLateOffersWhatItWouldHaveOffered_data();
    void madeLateOffersWhatItWouldHaveOffered();
    void focusLeavingTheGrid_data();
    void focusLeavingTheGrid();
    void randomWalkAgreesWithTheRules();

private:
    void startOn(const QString &name, const QString &fields, const QString &text);
    QStringList offered() const;
    void selectItem(int row);
    void placeIn(const QString &locationName);
    QString slotText(int index) const;
    QTableView *mainGrid() const;
    void clickRemove();

    std::unique_ptr<WindowFixture> m_fixture;
    TfrmCrits *m_crits = nullptr;
    QComboBox *m_box = nullptr;
    QTableView *m_grid = nullptr;
};

void tst_CritsWindow::init()
{
    m_fixture = std::make_unique<WindowFixture>();
}

void tst_CritsWindow::cleanup()
{
    m_crits = nullptr;
    m_fixture.reset();
}

// Stores the design, opens the windows on it, starts editing and shows the
// Criticals window (without its modal loop, so the test can drive it).
void tst_CritsWindow::startOn(const QString &name, const QString &fields, const QString &text)
{
    m_fixture->addDesign(name, base + u' ' + fields, text);
    m_fixture->start();
    m_fixture->showDesign(name);
    m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    m_crits = &m_fixture->crits();
    m_box = m_crits->findChild<QComboBox *>(u"selLocation"_s);
    m_grid = m_crits->findChild<QTableView *>(u"grdWeapons"_s);
    QVERIFY(m_box && m_grid);
    m_crits->show();
    m_fixture->prompter().clear();
}

QStringList tst_CritsWindow::offered() const
{
    QStringList names;
    for (int i = 0; i < m_box->count(); ++i)
        names.append(m_box->itemText(i));
    return names;
}

void tst_CritsWindow::selectItem(int row)
{
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {},
                      m_grid->visualRect(m_grid->model()->index(row, 0)).center());
    QCOMPARE(m_grid->selectionModel()->selectedRows().value(0).row(), row);
}

// Puts the name into the box through its model, as typing it would, and
// clicks "Place in".
void tst_CritsWindow::placeIn(const QString &locationName)
{
    if (m_box->findText(locationName) < 0)
        m_box->addItem(locationName);
    m_box->setCurrentIndex(m_box->findText(locationName));
    QTest::mouseClick(m_crits->findChild<QAbstractButton *>(u"cmdAllocate"_s), Qt::LeftButton);
}

QString tst_CritsWindow::slotText(int index) const
{
    return m_crits->findChild<QLabel *>(u"lblC%1"_s.arg(index))->text();
}

QTableView *tst_CritsWindow::mainGrid() const
{
    return m_fixture->main().findChild<QTableView *>(u"grdWeapons"_s);
}

void tst_CritsWindow::clickRemove()
{
    QTest::mouseClick(m_fixture->main().findChild<QAbstractButton *>(u"cmdRemoveEquipment"_s),
                      Qt::LeftButton);
}

namespace {

// The one selected row of a grid, -1 for none.
int selected(const QTableView *grid)
{
    const QModelIndexList rows = grid->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.first().row() : rows.isEmpty() ? -1 : -2;
}

QStringList codesOf(const WeaponList &weapons)
{
    QStringList codes;
    for (int row = 0; row < weapons.count(); ++row)
        codes.append(weapons.cell(row, WeaponList::Code));
    return codes;
}

QStringList namesOf(const QList<int> &locations)
{
    QStringList names;
    for (const int location : locations)
        names.append(LocationName(location));
    return names;
}

const QString four = u"Weapon1=LSR-S Weapon2=LSR-M Weapon3=FLM Weapon4=LSR-L"_s;
const QString fourAt = u"Weapon1Pos=3 Weapon2Pos=4 Weapon3Pos=0 Weapon4Pos=0"_s;

} // namespace

void tst_CritsWindow::emptyListOffersNothing()
{
    startOn(u"Bare"_s, {}, {});
    QCOMPARE(m_grid->model()->rowCount(), 0);
    QTest::mouseClick(m_grid->viewport(), Qt::LeftButton);
    QVERIFY(offered().isEmpty());
    QTest::mouseClick(m_crits->findChild<QAbstractButton *>(u"cmdAllocate"_s), Qt::LeftButton);
    QCOMPARE(m_fixture->prompter().texts(),
             QStringList{u"Please select a valid location first!"_s});
}

void tst_CritsWindow::twoSlotItemNeverFitsTheHead()
{
    startOn(u"Longshot"_s, u"Weapon1Pos=0"_s, u"Weapon1=LSR-L"_s);
    selectItem(0);
    QVERIFY(!offered().contains(u"Head"_s));
    QCOMPARE(offered().first(), u"Center Torso"_s);
    placeIn(u"Head"_s);
    QCOMPARE(m_fixture->prompter().texts(),
             QStringList{u"Please select a valid location first!"_s});
    QCOMPARE(m_fixture->main().weapons().cell(0, WeaponList::Pos), u"???"_s);
    QCOMPARE(slotText(1), CriticalSlots::freeMarker());
}

void tst_CritsWindow::movingAnItemFreesItsOldSlots()
{
    startOn(u"Mover"_s, u"Weapon1Pos=1"_s, u"Weapon1=LSR-S"_s);
    QCOMPARE(slotText(1), u"Laser S"_s);
    selectItem(0);
    QVERIFY(offered().contains(u"Left Torso"_s));
    placeIn(u"Left Torso"_s);
    QVERIFY(m_fixture->prompter().texts().isEmpty());
    QCOMPARE(slotText(1), CriticalSlots::freeMarker());
    QCOMPARE(slotText(15), u"Laser S"_s);
    // The hint of a filled slot is the item's detail, line by line.
    QVERIFY(m_crits->findChild<QLabel *>(u"lblC15"_s)->toolTip().contains(u"\nHeat: 1"_s));
    // One list behind both grids: "Pos" changes in each.
    const QModelIndex pos = m_grid->model()->index(0, WeaponList::Pos);
    QCOMPARE(pos.data().toString(), u"LT"_s);
    auto *mainGrid = m_fixture->main().findChild<QTableView *>(u"grdWeapons"_s);
    QCOMPARE(mainGrid->model()->index(0, WeaponList::Pos).data().toString(), u"LT"_s);
}

void tst_CritsWindow::replacingIntoItsOwnFullLocation()
{
    // Twelve one-slot items fill the left torso.
    const auto [codes, positions] = items(1, 12, u"LSR-S"_s, 3);
    startOn(u"Packed"_s, positions, codes);
    QCOMPARE(m_fixture->main().criticals().CountFreeSlots(3), 0);
    selectItem(4);
    // Its own slots count as taken, so the full location is not offered...
    QVERIFY(!offered().contains(u"Left Torso"_s));
    // ...but placing it there again frees them first, so it is accepted.
    placeIn(u"Left Torso"_s);
    QVERIFY(m_fixture->prompter().texts().isEmpty());
    QCOMPARE(m_fixture->main().weapons().cell(4, WeaponList::Pos), u"LT"_s);
    QCOMPARE(m_fixture->main().criticals().CountFreeSlots(3), 0);
}

void tst_CritsWindow::browsingDisablesPlaceInButTheBoxPlaces()
{
    m_fixture->addDesign(u"Browsed"_s, base + u" Weapon1Pos=1"_s, u"Weapon1=LSR-S"_s);
    m_fixture->start();
    m_fixture->showDesign(u"Browsed"_s);
    m_crits = &m_fixture->crits();
    m_box = m_crits->findChild<QComboBox *>(u"selLocation"_s);
    m_grid = m_crits->findChild<QTableView *>(u"grdWeapons"_s);
    m_crits->show();
    QVERIFY(!m_crits->findChild<QAbstractButton *>(u"cmdAllocate"_s)->isEnabled());

    selectItem(0);
    const int rightArm = m_box->findText(u"Right Arm"_s);
    QVERIFY(rightArm >= 0);
    // Choosing an entry is what a person does with the drop-down list.
    m_box->setCurrentIndex(rightArm);
    emit m_box->activated(rightArm);
    QCOMPARE(m_fixture->main().weapons().cell(0, WeaponList::Pos), u"RA"_s);
    QCOMPARE(slotText(1), CriticalSlots::freeMarker());
    // The box is a list to choose from: nothing half-typed ever reaches the placement.
    QVERIFY(!m_box->isEditable());
}

void tst_CritsWindow::armWithActuatorsOffersRoomForOneSlot()
{
    const auto [small, smallAt] = items(1, 7, u"LSR-S"_s, 7);
    startOn(u"Reacher"_s, smallAt + u" Weapon8Pos=0 Weapon9Pos=0"_s,
            small + u" Weapon8=LSR-S Weapon9=LSR-L"_s);
    QCOMPARE(m_fixture->main().criticals().CountFreeSlots(7), 1);
    selectItem(7);
    QVERIFY(offered().contains(u"Left Arm"_s));
    selectItem(8);
    QVERIFY(!offered().contains(u"Left Arm"_s));
    QVERIFY(offered().contains(u"Right Arm"_s));
}

void tst_CritsWindow::labelsFollowChangesWhileHidden()
{
    startOn(u"Follower"_s, u"Weapon1Pos=1 LowerArmLeft=1"_s, u"Weapon1=LSR-S"_s);
    m_crits->hide();
    // What the window shows when it is opened after each change.
    const auto seen = [this](int index) {
        m_crits->show();
        const QString text = slotText(index);
        m_crits->hide();
        return text;
    };
    QCOMPARE(seen(1), u"Laser S"_s);

    // "Remove" in the main window frees the slot.
    auto *mainGrid = m_fixture->main().findChild<QTableView *>(u"grdWeapons"_s);
    mainGrid->selectRow(0);
    QTest::mouseClick(m_fixture->main().findChild<QAbstractButton *>(u"cmdRemoveEquipment"_s),
                      Qt::LeftButton);
    QCOMPARE(seen(1), CriticalSlots::freeMarker());

    // The arm switch frees and claims its slot.
    QCOMPARE(seen(CriticalSlots::LeftLowerArmSlot), u"Lower Arm"_s);
    m_fixture->main().findChild<TDBCheckBoxNew *>(u"chkLeftArm"_s)->click();
    QCOMPARE(seen(CriticalSlots::LeftLowerArmSlot), CriticalSlots::freeMarker());

    // Cancelling reloads the stored design, and the labels with it.
    m_fixture->clickNav("DBNavigatorSpec3", "nbCancel");
    QCOMPARE(seen(1), u"Laser S"_s);
    QCOMPARE(seen(CriticalSlots::LeftLowerArmSlot), u"Lower Arm"_s);
}

void tst_CritsWindow::longNamesStayInsideTheirSlots_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<double>("enlarged");
    QTest::newRow("default font") << 0 << 1.0;
    QTest::newRow("11 pt") << 11 << 1.0;
    QTest::newRow("default font, enlarged") << 0 << 1.6;
    QTest::newRow("11 pt, enlarged") << 11 << 1.37;
}

// Every slot holds an item with a long name: no label may run into another or
// out of its location's outline, whatever the desktop font or window size; a
// cut name ends in "…" and its tip shows it whole.
void tst_CritsWindow::longNamesStayInsideTheirSlots()
{
    QFETCH(int, pointSize);
    QFETCH(double, enlarged);
    const QFont desktop = QApplication::font();
    const auto restore = qScopeGuard([&desktop] { QApplication::setFont(desktop); });
    if (pointSize > 0) {
        QFont font = desktop;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    startOn(u"Long names"_s, QString(), QString());
    QVERIFY(!QTest::currentTestFailed());
    const QSize designSize = m_crits->size();
    // At its design size the slots sit where the window's design has them.
    QCOMPARE(m_crits->findChild<QLabel *>(u"lblC10"_s)->pos(), QPoint(96, 20));
    m_crits->resize((QSizeF(designSize) * enlarged).toSize());

    EquipmentItem item;
    item.code = u"LONG"_s;
    item.abbrev = u"Extended Range Particle Projector Cannon"_s;
    item.crits = 1;
    TfrmMain &main = m_fixture->main();
    for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location) {
        while (main.criticals().CountFreeSlots(location) > 0) {
            const int row = main.weapons().addEquipment(item, LocationCode(location));
            main.criticals().PlaceWeapon(
                main.weapons(), row, location, item,
                [](const QString &message) { QFAIL(qPrintable(message)); });
        }
    }

    const QList<TfrmCrits::LabelPlace> places = m_crits->slotLabelRects();
    QVERIFY(places.size() > CriticalSlots::SlotCount);
    const QSize picture = m_crits->findChild<MechPicture *>()->size();
    const QTransform toWindow =
        QTransform::fromScale(picture.width() / double(MechPicture::designSize.width()),
                              picture.height() / double(MechPicture::designSize.height()));
    for (qsizetype i = 0; i < places.size(); ++i) {
        const TfrmCrits::LabelPlace &place = places[i];
        const QString name = place.label->objectName();
        for (qsizetype j = i + 1; j < places.size(); ++j)
            QVERIFY2(!place.rect.intersects(places[j].rect),
                     qPrintable(name + u" overlaps "_s + places[j].label->objectName()));
        if (place.location != 0)
            QVERIFY2(toWindow.map(MechPicture::locationOutline(place.location))
                         .contains(QRectF(place.rect)),
                     qPrintable(name + u" leaves "_s + LocationName(place.location)));
        const QString shown = TfrmCrits::shownText(place.label);
        QVERIFY2(place.label->fontMetrics().horizontalAdvance(shown) <=
                     place.label->contentsRect().width(),
                 qPrintable(name + u": "_s + shown));
        if (QRegularExpression(u"^lblC\\d+$"_s).match(name).hasMatch()) {
            const QString whole = main.criticals().slot(name.mid(4).toInt()).content;
            QCOMPARE(place.label->text(), whole);
            if (shown != whole) {
                QVERIFY2(shown.endsWith(u'…'), qPrintable(name + u": "_s + shown));
                QVERIFY2(place.label->toolTip().contains(whole), qPrintable(name));
            }
        }
    }

    // "Place in", the location box and "OK" show their texts whole, side by side.
    auto *allocate = m_crits->findChild<QAbstractButton *>(u"cmdAllocate"_s);
    auto *ok = m_crits->findChild<QAbstractButton *>(u"cmdOK"_s);
    QStyleOptionButton button;
    button.initFrom(allocate);
    QVERIFY(allocate->style()
                ->subElementRect(QStyle::SE_PushButtonContents, &button, allocate)
                .width() >= allocate->fontMetrics().horizontalAdvance(u"Place in"_s));
    QStyleOptionComboBox option;
    option.initFrom(m_box);
    QVERIFY(m_box->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, m_box)
                .width() >= m_box->fontMetrics().horizontalAdvance(u"Center Torso"_s));
    QVERIFY(!allocate->geometry().intersects(m_box->geometry()));
    QVERIFY(!m_box->geometry().intersects(ok->geometry()));
    QVERIFY(m_box->geometry().right() < m_crits->width());
}

void tst_CritsWindow::loadSelectsTheLastItemInBothGrids_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("positions");
    QTest::newRow("four items") << four << fourAt;
    // More rows than the main grid shows: the last is scrolled into view.
    const auto [codes, positions] = items(1, 12, u"LSR-S"_s, 3);
    QTest::newRow("a full left torso") << codes << positions;
}

void tst_CritsWindow::loadSelectsTheLastItemInBothGrids()
{
    QFETCH(QString, codes);
    QFETCH(QString, positions);
    startOn(u"Loaded"_s, positions, codes);
    const int last = m_fixture->main().weapons().count() - 1;
    QCOMPARE(selected(mainGrid()), last);
    QCOMPARE(selected(m_grid), last);
    QCOMPARE(m_grid->currentIndex().row(), last);
    const QRect shown = mainGrid()->visualRect(mainGrid()->model()->index(last, 0));
    QVERIFY(mainGrid()->viewport()->rect().contains(shown.center()));
    // "Remove" right after the load takes the last item.
    const QStringList before = codesOf(m_fixture->main().weapons());
    clickRemove();
    QCOMPARE(codesOf(m_fixture->main().weapons()), before.mid(0, last));
    QCOMPARE(selected(mainGrid()), last - 1);
    QCOMPARE(selected(m_grid), last - 1);
}

void tst_CritsWindow::ctrlClickKeepsTheRowSelected()
{
    startOn(u"Four"_s, fourAt, four);
    for (QTableView *grid : {mainGrid(), m_grid}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid->visualRect(grid->model()->index(3, 0)).center());
        QCOMPARE(selected(grid), 3);
    }
    clickRemove();
    QCOMPARE(codesOf(m_fixture->main().weapons()), (QStringList{u"LSR-S"_s, u"LSR-M"_s, u"FLM"_s}));
}

// A grid's selected row is a row number: the next item moves up into it, the
// last row takes it when it was the one removed. Each grid keeps its own.
void tst_CritsWindow::removalKeepsTheRowNumber_data()
{
    QTest::addColumn<int>("mainRow");
    QTest::addColumn<int>("critsRow");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("mainAfter");
    QTest::addColumn<int>("critsAfter");
    QTest::addColumn<QStringList>("leftAfterSecond");

    const QString s = u"LSR-S"_s, m = u"LSR-M"_s, f = u"FLM"_s, l = u"LSR-L"_s;
    QTest::newRow("first, other grid on the last")
        << 0 << 3 << QStringList{m, f, l} << 0 << 2 << QStringList{f, l};
    QTest::newRow("first, other grid below it")
        << 0 << 2 << QStringList{m, f, l} << 0 << 2 << QStringList{f, l};
    QTest::newRow("middle, other grid above")
        << 1 << 0 << QStringList{s, f, l} << 1 << 0 << QStringList{s, l};
    QTest::newRow("last") << 3 << 3 << QStringList{s, m, f} << 2 << 2 << QStringList{s, m};
}

void tst_CritsWindow::removalKeepsTheRowNumber()
{
    QFETCH(int, mainRow);
    QFETCH(int, critsRow);
    startOn(u"Four"_s, fourAt, four);
    selectItem(critsRow);
    QTest::mouseClick(mainGrid()->viewport(), Qt::LeftButton, {},
                      mainGrid()->visualRect(mainGrid()->model()->index(mainRow, 0)).center());
    QCOMPARE(selected(mainGrid()), mainRow);

    clickRemove();
    QTEST(codesOf(m_fixture->main().weapons()), "left");
    QTEST(selected(mainGrid()), "mainAfter");
    QTEST(selected(m_grid), "critsAfter");
    // The list offered is for the item now under the selection.
    const QList<int> expected =
        locationsWithRoom(m_fixture->main().criticals(), m_fixture->main().weapons(),
                          m_grid->currentIndex().row(), m_fixture->main().catalog());
    QCOMPARE(offered(), namesOf(expected));
    clickRemove();
    QTEST(codesOf(m_fixture->main().weapons()), "leftAfterSecond");
}

void tst_CritsWindow::clickOnTheSelectedRowOffersAgain()
{
    startOn(u"Single"_s, u"Weapon1Pos=0"_s, u"Weapon1=LSR-S"_s);
    selectItem(0);
    QCOMPARE(offered().first(), u"Head"_s);
    QTest::mouseClick(m_crits->findChild<QAbstractButton *>(u"cmdAllocate"_s), Qt::LeftButton);
    QCOMPARE(m_fixture->main().weapons().cell(0, WeaponList::Pos), u"H"_s);
    // Placing computes nothing: the box still offers the Head...
    QVERIFY(offered().contains(u"Head"_s));
    // ...until the row is clicked again, already selected as it is.
    selectItem(0);
    QVERIFY(!offered().contains(u"Head"_s));
    QCOMPARE(offered().first(), u"Center Torso"_s);
}

void tst_CritsWindow::showingOffersTheListLastComputed()
{
    // Loaded while the window is hidden: the list was computed as the item
    // was appended, before it took the Head's one slot.
    startOn(u"Headed"_s, u"Weapon1Pos=1"_s, u"Weapon1=LSR-S"_s);
    QCOMPARE(offered().first(), u"Head"_s);
    QTest::mouseClick(m_crits->findChild<QAbstractButton *>(u"cmdAllocate"_s), Qt::LeftButton);
    QVERIFY(m_fixture->prompter().texts().isEmpty());
    QCOMPARE(m_fixture->main().weapons().cell(0, WeaponList::Pos), u"H"_s);
    QCOMPARE(slotText(1), u"Laser S"_s);
    QCOMPARE(m_fixture->main().criticals().CountFreeSlots(2), 2);
}

// The window is made when first opened: by then the items were loaded,
// placed and removed without it, and it must select and offer what a window
// there from the start would.
void tst_CritsWindow::madeLateOffersWhatItWouldHaveOffered_data()
{
    QTest::addColumn<bool>("removes");
    QTest::addColumn<int>("selectedRow");
    // The last item goes into the Head after it was offered the Head.
    QTest::newRow("after the load") << false << 1;
    // Its removal frees the Head and offers it to the first item.
    QTest::newRow("after a removal") << true << 0;
}

void tst_CritsWindow::madeLateOffersWhatItWouldHaveOffered()
{
    QFETCH(bool, removes);
    QFETCH(int, selectedRow);
    struct Shown {
        QStringList offered;
        int selected;
        QStringList slotTexts;
    };
    const auto run = [&](bool madeAtStart) {
        m_fixture = std::make_unique<WindowFixture>();
        m_fixture->addDesign(u"Headed"_s, base + u" Weapon1Pos=3 Weapon2Pos=1"_s,
                             u"Weapon1=LSR-M Weapon2=LSR-S"_s);
        m_fixture->start();
        if (madeAtStart)
            m_fixture->crits();
        m_fixture->showDesign(u"Headed"_s);
        m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
        if (removes)
            clickRemove();
        m_crits = &m_fixture->crits();
        m_box = m_crits->findChild<QComboBox *>(u"selLocation"_s);
        m_grid = m_crits->findChild<QTableView *>(u"grdWeapons"_s);
        m_crits->show();
        Shown shown{offered(), selected(m_grid), {}};
        for (int index = 1; index <= CriticalSlots::SlotCount; ++index)
            shown.slotTexts.append(slotText(index));
        m_crits->hide();
        return shown;
    };
    const Shown early = run(true);
    const Shown late = run(false);
    QCOMPARE(late.offered, early.offered);
    QCOMPARE(late.selected, early.selected);
    QCOMPARE(late.slotTexts, early.slotTexts);
    QCOMPARE(early.selected, selectedRow);
    QVERIFY(early.offered.contains(u"Head"_s));
}

// Leaving the grid for another control offers the locations again; the focus
// going to another window (a message box, the window closing) does not.
void tst_CritsWindow::focusLeavingTheGrid_data()
{
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::addColumn<bool>("offeredAgain");
    QTest::newRow("Tab") << Qt::TabFocusReason << true;
    QTest::newRow("mouse on another control") << Qt::MouseFocusReason << true;
    QTest::newRow("another window") << Qt::ActiveWindowFocusReason << false;
    QTest::newRow("a pop-up") << Qt::PopupFocusReason << false;
}

void tst_CritsWindow::focusLeavingTheGrid()
{
    QFETCH(Qt::FocusReason, reason);
    QFETCH(bool, offeredAgain);
    startOn(u"Single"_s, u"Weapon1Pos=0"_s, u"Weapon1=LSR-S"_s);
    selectItem(0);
    QTest::mouseClick(m_crits->findChild<QAbstractButton *>(u"cmdAllocate"_s), Qt::LeftButton);
    QCOMPARE(m_fixture->main().weapons().cell(0, WeaponList::Pos), u"H"_s);
    QFocusEvent focusOut(QEvent::FocusOut, reason);
    QCoreApplication::sendEvent(m_grid, &focusOut);
    QCOMPARE(!offered().contains(u"Head"_s), offeredAgain);
}

// Random gestures on both windows while the design is browsed; after each the
// windows must show what the rules give: the selected row of each grid, the
// locations last computed for the Criticals grid's row, and slots that hold
// exactly the placed items.
void tst_CritsWindow::randomWalkAgreesWithTheRules()
{
    m_fixture->addDesign(u"Walk A"_s, base + u" Weapon1Pos=1 Weapon2Pos=3 Weapon3Pos=0"_s,
                         u"Weapon1=LSR-S Weapon2=LSR-L Weapon3=FLM"_s);
    m_fixture->addDesign(u"Walk B"_s, base + u" Weapon1Pos=7 Weapon2Pos=2 Weapon3Pos=8"_s,
                         u"Weapon1=PLS-2 Weapon2=MR-10 Weapon3=LSR-S"_s);
    m_fixture->addDesign(u"Walk C"_s, base, {});
    m_fixture->start();
    TfrmMain &main = m_fixture->main();
    main.findChild<QLineEdit *>(u"edSearch"_s)->setText(u"Walk"_s);
    QTest::mouseClick(main.findChild<QAbstractButton *>(u"cmdSearch"_s), Qt::LeftButton);
    m_crits = &m_fixture->crits();
    m_box = m_crits->findChild<QComboBox *>(u"selLocation"_s);
    m_grid = m_crits->findChild<QTableView *>(u"grdWeapons"_s);
    auto *equipment = main.findChild<QTableView *>(u"DBGrid2"_s);
    QVERIFY(equipment);
    WeaponList &weapons = main.weapons();
    const CriticalSlots &table = main.criticals();
    const EquipmentCatalog &catalog = main.catalog();

    // What the rules hold: each grid's selected row and the locations last
    // computed. An appended row is selected in both grids and computes the
    // list at once; emptying the grids selects the header row, which offers
    // nothing. A load arrives whole and ends on its last row, offered what
    // loading the items one by one offered it: appended before it is placed.
    struct Rules {
        int mainRow = -1;
        int critsRow = -1;
        QList<int> offered;
    } rules{selected(mainGrid()), selected(m_grid),
            locationsWithRoom(table, weapons, selected(m_grid), catalog)};
    QObject observer;
    connect(&weapons, &QAbstractItemModel::rowsInserted, &observer,
            [&](const QModelIndex &, int, int last) {
                rules.mainRow = rules.critsRow = last;
                rules.offered = locationsWithRoom(table, weapons, last, catalog);
            });
    // The slots as they stood before the load: the list is handed over first.
    connect(&weapons, &QAbstractItemModel::modelReset, &observer, [&] {
        rules.mainRow = rules.critsRow = weapons.count() - 1;
        rules.offered.clear();
        if (weapons.count() == 0)
            return;
        WeaponList oneByOne;
        oneByOne.setLocale(weapons.locale());
        CriticalSlots placed;
        placed.restore(table.table());
        QObject replay;
        connect(&oneByOne, &QAbstractItemModel::rowsInserted, &replay,
                [&](const QModelIndex &, int, int last) {
                    rules.offered = locationsWithRoom(placed, oneByOne, last, catalog);
                });
        LoadMessages messages;
        loadDesignItems(main.sqlMechs(), catalog, oneByOne, placed, messages);
    });
    const auto offerAgain = [&] {
        rules.offered = locationsWithRoom(table, weapons, rules.critsRow, catalog);
    };

    const auto disagreement = [&]() -> QString {
        if (selected(mainGrid()) != rules.mainRow)
            return u"main grid selects %1, rules %2"_s.arg(selected(mainGrid())).arg(rules.mainRow);
        if (selected(m_grid) != rules.critsRow || m_grid->currentIndex().row() != rules.critsRow)
            return u"Criticals grid selects %1, rules %2"_s.arg(selected(m_grid))
                .arg(rules.critsRow);
        if (m_crits->isVisible() && offered() != namesOf(rules.offered))
            return u"box offers %1, rules %2"_s.arg(offered().join(u','),
                                                    namesOf(rules.offered).join(u','));
        for (int location = FirstSlotLocation; location <= LastSlotLocation; ++location) {
            QHash<QString, int> expected;
            for (int row = 0; row < weapons.count(); ++row) {
                if (LocationFromCode(weapons.cell(row, WeaponList::Pos)) == location)
                    expected[weapons.cell(row, WeaponList::Name)] +=
                        std::max(0, catalog.FindEquipment(weapons.cell(row, WeaponList::Code)));
            }
            QHash<QString, int> held;
            const SlotSpan span = SlotRange(location);
            for (int index = span.first; index <= span.last; ++index) {
                const QString &content = table.slot(index).content;
                if (m_crits->isVisible() && slotText(index) != content)
                    return u"slot %1 shows %2, holds %3"_s.arg(index).arg(slotText(index), content);
                if (content != CriticalSlots::freeMarker() && content != u"Lower Arm" &&
                    content != u"Hand")
                    ++held[content];
            }
            if (held != expected)
                return u"%1 holds other items than its rows place there"_s.arg(
                    LocationName(location));
        }
        return {};
    };

    const auto clickRow = [](QTableView *grid, int row) {
        const QModelIndex index = grid->model()->index(row, 0);
        grid->scrollTo(index);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
    };

    // Gestures by weight: enough adds to build lists long enough that one
    // grid's row can lie between the other's and the end.
    static constexpr int weights[] = {4, 2, 2, 3, 2, 1, 1, 1, 1};
    const auto gesture = [](QRandomGenerator &random) {
        int pick = random.bounded(std::accumulate(std::begin(weights), std::end(weights), 0));
        int kind = 0;
        while (pick >= weights[kind])
            pick -= weights[kind++];
        return kind;
    };
    QRandomGenerator random(20261225);
    QStringList trail;
    for (int step = 0; step < 2000; ++step) {
        const int count = weapons.count();
        switch (gesture(random)) {
        case 0:
            if (count < 20) {
                const int row = random.bounded(6);
                trail.append(u"add equipment row %1"_s.arg(row));
                clickRow(equipment, row);
                QTest::mouseClick(main.findChild<QAbstractButton *>(u"cmdAddEquipment"_s),
                                  Qt::LeftButton);
            }
            break;
        case 1:
            trail.append(u"remove"_s);
            clickRemove();
            if (rules.mainRow >= 0) {
                const int left = weapons.count();
                rules.mainRow = left > 0 ? std::min(rules.mainRow, left - 1) : -1;
                rules.critsRow = left > 0 ? std::min(rules.critsRow, left - 1) : -1;
                offerAgain();
            }
            break;
        case 2:
            if (count > 0) {
                const int row = random.bounded(count);
                trail.append(u"click main row %1"_s.arg(row));
                clickRow(mainGrid(), row);
                rules.mainRow = row;
            }
            break;
        case 3:
            if (count > 0 && m_crits->isVisible()) {
                const int row = random.bounded(count);
                trail.append(u"click Criticals row %1"_s.arg(row));
                clickRow(m_grid, row);
                rules.critsRow = row;
                offerAgain();
            }
            break;
        case 4:
            if (m_box->count() > 0 && m_crits->isVisible()) {
                const int entry = random.bounded(m_box->count());
                trail.append(u"choose %1"_s.arg(m_box->itemText(entry)));
                m_box->setCurrentIndex(entry);
                emit m_box->activated(entry);
            }
            break;
        case 5:
            trail.append(m_crits->isVisible() ? u"hide"_s : u"show"_s);
            m_crits->setVisible(!m_crits->isVisible());
            break;
        case 6: {
            const bool forward = random.bounded(2) == 1;
            auto *nav = main.findChild<QWidget *>(u"DBNavigatorSpec1"_s);
            auto *button = nav->findChild<QAbstractButton *>(forward ? u"nbNext"_s : u"nbPrior"_s);
            if (!button->isEnabled())
                button = nav->findChild<QAbstractButton *>(forward ? u"nbPrior"_s : u"nbNext"_s);
            trail.append(u"move to %1"_s.arg(button->objectName()));
            QTest::mouseClick(button, Qt::LeftButton);
            break;
        }
        case 7:
            if (m_crits->isVisible()) {
                trail.append(u"tab out of the Criticals grid"_s);
                QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
                QCoreApplication::sendEvent(m_grid, &focusOut);
                offerAgain();
            }
            break;
        default:
            if (m_crits->isVisible()) {
                trail.append(u"another window takes the focus"_s);
                QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                QCoreApplication::sendEvent(m_grid, &focusOut);
            }
            break;
        }
        const QString difference = disagreement();
        if (!difference.isEmpty())
            QFAIL(qPrintable(
                u"step %1: %2, after: %3"_s.arg(step)
                    .arg(difference)
                    .arg(trail.mid(std::max<qsizetype>(0, trail.size() - 8)).join(u"; "_s))));
    }
    QVERIFY(m_fixture->prompter().texts().isEmpty());
}

QTEST_MAIN(tst_CritsWindow)
#include "tst_critswindow.moc"
