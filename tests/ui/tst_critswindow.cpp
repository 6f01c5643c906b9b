#include "model/CriticalSlots.h"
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
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>

#include <memory>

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

private:
    void startOn(const QString &name, const QString &fields, const QString &text);
    QStringList offered() const;
    void selectItem(int row);
    void placeIn(const QString &locationName);
    QString slotText(int index) const;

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

QTEST_MAIN(tst_CritsWindow)
#include "tst_critswindow.moc"
