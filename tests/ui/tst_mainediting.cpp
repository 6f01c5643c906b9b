#include "model/CriticalSlots.h"
#include "model/NumberFormat.h"
#include "model/WeaponList.h"
#include "store/Dataset.h"
#include "support/WindowFixture.h"
#include "ui/crits/TfrmCrits.h"
#include "ui/details/TfrmDetail.h"
#include "ui/main/TfrmMain.h"
#include "ui/widgets/TDBCheckBoxNew.h"
#include "ui/widgets/TSpinButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A 75-ton design with its structure, the armour of a new design and ten heat sinks.
const QString base = u"MaxTonnage=75 InternalH=3 InternalCT=23 InternalT=16 InternalA=12 "
                     u"InternalL=16 Walking=4 Engine=300 HS=10 JJ=0"_s;

// Every field a spin rule writes: what it steps and what it derives.
const QStringList spinFields{
    u"MaxTonnage"_s, u"Walking"_s,   u"Engine"_s,    u"JJ"_s,        u"HS"_s,       u"InternalH"_s,
    u"InternalCT"_s, u"InternalT"_s, u"InternalA"_s, u"InternalL"_s, u"ArmorH"_s,   u"ArmorCT"_s,
    u"ArmorCTr"_s,   u"ArmorLT"_s,   u"ArmorLTr"_s,  u"ArmorRT"_s,   u"ArmorRTr"_s, u"ArmorLA"_s,
    u"ArmorRA"_s,    u"ArmorLL"_s,   u"ArmorRL"_s};

// One thing a person does in the windows: a spin arrow, an option box, a
// button, "Add" of an equipment item, "Remove" of a grid row, a placement in
// the Criticals window or a navigator button ("DBNavigatorSpec3.nbPost").
struct Gesture {
    enum Kind { None, SpinUp, SpinDown, Tick, Press, Add, Remove, Place, Navigate };
    Kind kind = None;
    QString target;
};

QString tons(double value)
{
    return QLocale().toString(value, 'f', 2);
}

} // namespace

Q_DECLARE_METATYPE(Gesture)

// Editing a design in the real main window on the offscreen platform: the
// spin buttons, the option boxes, Max Armor and the equipment buttons, clicked
// the way a person clicks them, on a starter database in a temporary folder.
class tst_MainEditing : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void spinArrowReachesItsRule_data();
    void spinArrowReachesItsRule();
    void spinMessageNeedsLotsOfMessages_data();
    void spinMessageNeedsLotsOfMessages();
    void oneRecalculationPerGesture_data();
    void oneRecalculationPerGesture();
    void clickWhileBrowsing();
    void maxArmorFillsBareDesign();
    void maxArmorSaysWhyItStopped_data();
    void maxArmorSaysWhyItStopped();
    void mascAndTsmExcludeEachOther();
    void actuatorRefusedWhenItsSlotIsTaken();
    void addRemovePostAndReload();
    void addRefusesA33rdItem();
    void untouchedOddSlotsAskNothing();
    void badStoredDesignEditsAndStores();
    void brokenRulesShowInRed();
    void equipmentNavigatorAndGridLayout();
    void addTakesTheSelectedRowIntoView();
    void wheelStaysInsideTheEquipmentList();

private:
    void start();
    void addDesign(const QString &name, const QString &fields, const QString &text = {})
    {
        m_fixture->addDesign(name, fields, text);
    }
    void showDesign(const QString &name) { m_fixture->showDesign(name); }
    void clickNav(const char *navigator, const char *button)
    {
        m_fixture->clickNav(navigator, button);
    }
    QString stored(const QString &name, const QString &field)
    {
        return m_fixture->stored(name, field);
    }
    ScriptedPrompter &prompter() { return m_fixture->prompter(); }
    void newDesignWith(const QString &fields);
    void spin(const QString &control, bool up);
    QHash<QString, int> spinFieldValues() const;
    void tick(const char *box);
    void selectEquipment(const QString &abbrev);
    void perform(const Gesture &gesture);

    std::unique_ptr<WindowFixture> m_fixture;
    TfrmMain *m_window = nullptr;
};

void tst_MainEditing::init()
{
    m_fixture = std::make_unique<WindowFixture>();
}

void tst_MainEditing::cleanup()
{
    m_window = nullptr;
    m_fixture.reset();
}

void tst_MainEditing::start()
{
    m_fixture->start();
    m_window = &m_fixture->main();
}

void tst_MainEditing::newDesignWith(const QString &fields)
{
    clickNav("DBNavigatorSpec1", "nbInsert");
    Dataset &design = m_window->sqlMechs();
    QCOMPARE(design.state(), Dataset::State::Insert);
    for (const QString &pair : (base + u' ' + fields).split(u' ', Qt::SkipEmptyParts))
        design.setInteger(pair.section(u'=', 0, 0), pair.section(u'=', 1).toInt());
}

void tst_MainEditing::spin(const QString &control, bool up)
{
    auto *button = m_window->findChild<TSpinButton *>(control);
    QVERIFY2(button, qPrintable(control));
    QTest::mouseClick(up ? button->upButton() : button->downButton(), Qt::LeftButton);
}

QHash<QString, int> tst_MainEditing::spinFieldValues() const
{
    QHash<QString, int> values;
    for (const QString &field : spinFields)
        values.insert(field, m_window->sqlMechs().integer(field));
    return values;
}

void tst_MainEditing::tick(const char *box)
{
    auto *check = m_window->findChild<TDBCheckBoxNew *>(QString::fromLatin1(box));
    QVERIFY2(check, box);
    check->click();
}

void tst_MainEditing::selectEquipment(const QString &abbrev)
{
    auto *list = m_window->findChild<QTableView *>(u"DBGrid2"_s);
    const QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data().toString() == abbrev) {
            list->setCurrentIndex(model->index(row, 0));
            return;
        }
    }
    QFAIL(qPrintable(u"no equipment "_s + abbrev));
}

// Each spin arrow of the window reaches its own rule: the field that rule
// steps moves by one step in the arrow's direction, the fields it derives may
// follow, and nothing else moves. Every start lets the click through, so an
// arrow wired to a neighbour's rule or to the other direction shows; the
// figures of the rules are tst_EditRules' business.
void tst_MainEditing::spinArrowReachesItsRule_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("step");
    QTest::addColumn<QStringList>("follows");

    const QStringList tonnageFollows{u"InternalH"_s, u"InternalCT"_s, u"InternalT"_s,
                                     u"InternalA"_s, u"InternalL"_s,  u"Engine"_s};
    const QStringList walkingFollows{u"Engine"_s};
    const QStringList alone;
    QTest::newRow("tonnage up") << QString() << u"spnMaxTonnage"_s << true << u"MaxTonnage"_s << 5
                                << tonnageFollows;
    // With the centre torso rear at 10, 75 tons' cap still holds the new
    // design's armour, so the drop clamps none.
    QTest::newRow("tonnage down") << u"MaxTonnage=80 ArmorCTr=10"_s << u"spnMaxTonnage"_s << false
                                  << u"MaxTonnage"_s << -5 << tonnageFollows;
    QTest::newRow("walking up") << QString() << u"spnWalking"_s << true << u"Walking"_s << 1
                                << walkingFollows;
    QTest::newRow("walking down") << QString() << u"spnWalking"_s << false << u"Walking"_s << -1
                                  << walkingFollows;
    // At the walking speed the jumping arrow refuses, the jet arrow adds.
    QTest::newRow("jump jets up") << u"JJ=4"_s << u"spnJumpJets"_s << true << u"JJ"_s << 1 << alone;
    QTest::newRow("jump jets down")
        << u"JJ=2"_s << u"spnJumpJets"_s << false << u"JJ"_s << -1 << alone;
    QTest::newRow("jumping up") << u"JJ=3"_s << u"spnJumping"_s << true << u"JJ"_s << 1 << alone;
    QTest::newRow("jumping down") << u"JJ=2"_s << u"spnJumping"_s << false << u"JJ"_s << -1
                                  << alone;
    QTest::newRow("heat sinks up")
        << QString() << u"spnHeatSinks"_s << true << u"HS"_s << 1 << alone;
    QTest::newRow("heat sinks down")
        << u"HS=12"_s << u"spnHeatSinks"_s << false << u"HS"_s << -1 << alone;

    // A new design's armour stands at the head's and the legs' caps and over
    // the centre torso's, so those up arrows start lower: at a cap the rule
    // refuses, or moves a point over from the other torso side.
    const struct {
        const char16_t *control;
        const char16_t *field;
        const char16_t *roomToAdd;
    } armour[] = {
        {u"spnArmorHead", u"ArmorH", u"ArmorH=5"},    {u"spnArmorLeftArm", u"ArmorLA", u""},
        {u"spnArmorRightArm", u"ArmorRA", u""},       {u"SpinButton8", u"ArmorLL", u"ArmorLL=20"},
        {u"SpinButton9", u"ArmorRL", u"ArmorRL=20"},  {u"spnArmorCT", u"ArmorCT", u"ArmorCTr=5"},
        {u"SpinButton3", u"ArmorCTr", u"ArmorCTr=5"}, {u"spnArmorLT", u"ArmorLT", u""},
        {u"spnArmorLTr", u"ArmorLTr", u""},           {u"spnArmorRT", u"ArmorRT", u""},
        {u"spnArmorRTr", u"ArmorRTr", u""},
    };
    for (const auto &[control, field, roomToAdd] : armour) {
        const QString name = QString::fromUtf16(control);
        QTest::addRow("%s up", qPrintable(name)) << QString::fromUtf16(roomToAdd) << name << true
                                                 << QString::fromUtf16(field) << 1 << alone;
        QTest::addRow("%s down", qPrintable(name))
            << QString() << name << false << QString::fromUtf16(field) << -1 << alone;
    }
}

void tst_MainEditing::spinArrowReachesItsRule()
{
    QFETCH(QString, start);
    QFETCH(QString, control);
    QFETCH(bool, up);
    QFETCH(QString, field);
    QFETCH(int, step);
    QFETCH(QStringList, follows);

    this->start();
    newDesignWith(start);
    const QHash<QString, int> before = spinFieldValues();
    // Every accepted spin click changes what the design weighs.
    const QLabel *weight = m_window->findChild<QLabel *>(u"lblWeightSum"_s);
    const QString weightBefore = weight->text();

    spin(control, up);
    QVERIFY(prompter().texts().isEmpty());
    const QHash<QString, int> after = spinFieldValues();
    QCOMPARE(after.value(field), before.value(field) + step);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key() != field && !follows.contains(it.key()))
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    }
    QVERIFY(weight->text() != weightBefore);
}

// "Lots of Messages" decides whether a spin arrow's refusal or notice shows;
// it never decides whether the click writes.
void tst_MainEditing::spinMessageNeedsLotsOfMessages_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("manyMessages");
    QTest::addColumn<bool>("writes");

    // The new design's head armour stands at its cap.
    QTest::newRow("refusal, ticked") << QString() << u"spnArmorHead"_s << true << false;
    QTest::newRow("refusal, unticked") << QString() << u"spnArmorHead"_s << false << false;
    // 85 tons cannot keep walking 5 on the largest reactor.
    const QString fast = u"MaxTonnage=80 Walking=5 Engine=400"_s;
    QTest::newRow("notice, ticked") << fast << u"spnMaxTonnage"_s << true << true;
    QTest::newRow("notice, unticked") << fast << u"spnMaxTonnage"_s << false << true;
    // The jump-jet arrow would add a jet here: only the jumping arrow's own rule refuses.
    QTest::newRow("jumping at walking, ticked") << u"JJ=4"_s << u"spnJumping"_s << true << false;
}

void tst_MainEditing::spinMessageNeedsLotsOfMessages()
{
    QFETCH(QString, start);
    QFETCH(QString, control);
    QFETCH(bool, manyMessages);
    QFETCH(bool, writes);

    this->start();
    m_window->findChild<QAction *>(u"OptionManyMessages"_s)->setChecked(manyMessages);
    newDesignWith(start);
    const QHash<QString, int> before = spinFieldValues();
    spin(control, true);
    QCOMPARE(prompter().texts().size(), manyMessages ? 1 : 0);
    QCOMPARE(spinFieldValues() != before, writes);
}

void tst_MainEditing::perform(const Gesture &gesture)
{
    const auto press = [this](const QString &button) {
        QTest::mouseClick(m_window->findChild<QAbstractButton *>(button), Qt::LeftButton);
    };
    switch (gesture.kind) {
    case Gesture::None:
        break;
    case Gesture::SpinUp:
    case Gesture::SpinDown:
        spin(gesture.target, gesture.kind == Gesture::SpinUp);
        break;
    case Gesture::Tick:
        tick(qPrintable(gesture.target));
        break;
    case Gesture::Press:
        press(gesture.target);
        break;
    case Gesture::Add:
        selectEquipment(gesture.target);
        press(u"cmdAddEquipment"_s);
        break;
    case Gesture::Remove:
        m_window->findChild<QTableView *>(u"grdWeapons"_s)->selectRow(gesture.target.toInt());
        press(u"cmdRemoveEquipment"_s);
        break;
    case Gesture::Place: {
        TfrmCrits &crits = m_fixture->crits();
        auto *grid = crits.findChild<QTableView *>(u"grdWeapons"_s);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        auto *box = crits.findChild<QComboBox *>(u"selLocation"_s);
        box->setCurrentIndex(box->findText(gesture.target));
        QTest::mouseClick(crits.findChild<QAbstractButton *>(u"cmdAllocate"_s), Qt::LeftButton);
        break;
    }
    case Gesture::Navigate:
        clickNav(qPrintable(gesture.target.section(u'.', 0, 0)),
                 qPrintable(gesture.target.section(u'.', 1)));
        break;
    }
}

// Each gesture recalculates exactly once, and the label then shows the rules'
// figure, worked by hand: a gesture whose change never reached the window
// leaves the label as it was, one told piecemeal recalculates many times.
void tst_MainEditing::oneRecalculationPerGesture_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("items");
    QTest::addColumn<Gesture>("before");
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("was");
    QTest::addColumn<QString>("now");

    const Gesture none;
    const QString noItems;
    QTest::newRow("tonnage up") << QString() << noItems << none
                                << Gesture{Gesture::SpinUp, u"spnMaxTonnage"_s} << u"lblClass"_s
                                << u"Heavy Mech"_s << u"Assault Mech"_s;
    // With the centre torso rear at 10, 75 tons' cap still holds the new
    // design's armour, so the drop clamps none.
    QTest::newRow("tonnage down") << u"MaxTonnage=60"_s << noItems << none
                                  << Gesture{Gesture::SpinDown, u"spnMaxTonnage"_s} << u"lblClass"_s
                                  << u"Heavy Mech"_s << u"Medium Mech"_s;
    QTest::newRow("walking up") << QString() << noItems << none
                                << Gesture{Gesture::SpinUp, u"spnWalking"_s} << u"lblRunning"_s
                                << u"6"_s << u"8"_s;
    QTest::newRow("walking down") << QString() << noItems << none
                                  << Gesture{Gesture::SpinDown, u"spnWalking"_s} << u"lblRunning"_s
                                  << u"6"_s << u"5"_s;
    // Every sink past the reactor's ten weighs a ton.
    QTest::newRow("heat sinks up")
        << u"HS=12"_s << noItems << none << Gesture{Gesture::SpinUp, u"spnHeatSinks"_s}
        << u"lblWeightHS"_s << tons(2) << tons(3);
    QTest::newRow("heat sinks down")
        << u"HS=12"_s << noItems << none << Gesture{Gesture::SpinDown, u"spnHeatSinks"_s}
        << u"lblWeightHS"_s << tons(2) << tons(1);
    // A point of armour weighs 1/16 ton: 17 points 1.0625, 15 points 0.9375.
    QTest::newRow("armour up") << u"ArmorLA=16"_s << noItems << none
                               << Gesture{Gesture::SpinUp, u"spnArmorLeftArm"_s} << u"lblAWLA"_s
                               << tons(1) << tons(1.06);
    QTest::newRow("armour down") << u"ArmorLA=16"_s << noItems << none
                                 << Gesture{Gesture::SpinDown, u"spnArmorLeftArm"_s} << u"lblAWLA"_s
                                 << tons(1) << tons(0.94);
    // MASC weighs 4 % of 75 tons outside the "IS" era.
    QTest::newRow("MASC") << u"TSM=1 MASC=0"_s << noItems << none
                          << Gesture{Gesture::Tick, u"chkMASC"_s} << u"lblWeightMASC"_s << tons(0)
                          << tons(3);
    // A lower arm costs 50 per ton: 3750 on 75 tons.
    QTest::newRow("arm actuator") << u"LowerArmLeft=0 LowerArmRight=0"_s << noItems << none
                                  << Gesture{Gesture::Tick, u"chkLeftArm"_s}
                                  << u"lblCostArmsLower"_s << formatCurrency(0.0f, QLocale())
                                  << formatCurrency(3750.0f, QLocale());
    // 20 tons of bare structure take 69 points before the tonnage runs out.
    QTest::newRow("Max Armor")
        << u"MaxTonnage=20 InternalCT=6 InternalT=5 InternalA=3 InternalL=4 Engine=80 ArmorH=0 "
           u"ArmorCT=0 ArmorCTr=0 ArmorLT=0 ArmorLTr=0 ArmorRT=0 ArmorRTr=0 ArmorLA=0 ArmorRA=0 "
           u"ArmorLL=0 ArmorRL=0"_s
        << noItems << none << Gesture{Gesture::Press, u"cmdMaxArmor"_s} << u"lblWeightArmor"_s
        << tons(0) << tons(4.31);
    QTest::newRow("Add") << QString() << noItems << none << Gesture{Gesture::Add, u"Laser S"_s}
                         << u"lblWeightEquipment"_s << tons(0) << tons(0.5);
    QTest::newRow("Remove") << u"Weapon1Pos=8"_s << u"Weapon1=LSR-M"_s << none
                            << Gesture{Gesture::Remove, u"0"_s} << u"lblWeightEquipment"_s
                            << tons(1) << tons(0);
    // The figures never read where an item sits: the slot shows the placement.
    QTest::newRow("placement") << u"Weapon1Pos=1"_s << u"Weapon1=LSR-S"_s << none
                               << Gesture{Gesture::Place, u"Left Torso"_s} << u"lblC15"_s
                               << CriticalSlots::freeMarker() << u"Laser S"_s;
    QTest::newRow("next design") << QString() << noItems << none
                                 << Gesture{Gesture::Navigate, u"DBNavigatorSpec2.nbNext"_s}
                                 << u"lblClass"_s << u"Heavy Mech"_s << u"Light Mech"_s;
    // A post after "Add" writes the 64 slot fields, then loads the stored row.
    QTest::newRow("post") << QString() << noItems << Gesture{Gesture::Add, u"Laser S"_s}
                          << Gesture{Gesture::Navigate, u"DBNavigatorSpec3.nbPost"_s}
                          << u"lblWeightEquipment"_s << tons(0.5) << tons(0.5);
    // A new design's defaults, 16 heat sinks among them, are written as it starts.
    QTest::newRow("insert") << QString() << noItems << none
                            << Gesture{Gesture::Navigate, u"DBNavigatorSpec1.nbInsert"_s}
                            << u"lblWeightHS"_s << tons(0) << tons(6);
    QTest::newRow("cancel") << u"HS=12"_s << noItems << Gesture{Gesture::SpinUp, u"spnHeatSinks"_s}
                            << Gesture{Gesture::Navigate, u"DBNavigatorSpec3.nbCancel"_s}
                            << u"lblWeightHS"_s << tons(3) << tons(2);
}

void tst_MainEditing::oneRecalculationPerGesture()
{
    QFETCH(QString, fields);
    QFETCH(QString, items);
    QFETCH(Gesture, before);
    QFETCH(Gesture, gesture);
    QFETCH(QString, label);
    QFETCH(QString, was);
    QFETCH(QString, now);

    addDesign(u"Gesture"_s, base + u' ' + fields, items);
    addDesign(u"Gesture Two"_s, base + u" MaxTonnage=35"_s);
    start();
    // Both designs match, the first is shown; every gesture but the move
    // edits it.
    showDesign(u"Gesture"_s);
    if (gesture.target != u"DBNavigatorSpec2.nbNext")
        clickNav("DBNavigatorSpec1", "nbEdit");
    if (gesture.kind == Gesture::Place)
        m_fixture->crits().show();
    perform(before);
    // The Details window's figures live in that window, made when first
    // asked for.
    const QLabel *shown = m_window->findChild<QLabel *>(label);
    if (!shown)
        shown = m_fixture->detail().findChild<QLabel *>(label);
    QVERIFY2(shown, qPrintable(label));
    QCOMPARE(shown->text(), was);

    QSignalSpy recalculations(m_window, &TfrmMain::recalculated);
    perform(gesture);
    QCOMPARE(recalculations.count(), 1);
    QCOMPARE(shown->text(), now);
    QVERIFY(prompter().texts().isEmpty());
}

void tst_MainEditing::clickWhileBrowsing()
{
    addDesign(u"Idler"_s, base + u" ArmorH=4 ArmorRA=0"_s);
    start();
    m_window->findChild<QAction *>(u"OptionManyMessages"_s)->setChecked(true);
    showDesign(u"Idler"_s);

    // The first write is refused by the database layer, which the error box shows.
    spin(u"spnArmorHead"_s, true);
    QCOMPARE(prompter().texts(), QStringList{u"Dataset not in edit or insert mode."_s});
    // A click that its own rule refuses says so, and never reaches a write.
    prompter().clear();
    spin(u"spnArmorRightArm"_s, false);
    QCOMPARE(prompter().texts(), QStringList{u"Can't have less than 0 Armor!"_s});
    prompter().clear();
    QTest::mouseClick(m_window->findChild<QAbstractButton *>(u"cmdMaxArmor"_s), Qt::LeftButton);
    QCOMPARE(prompter().texts(), QStringList{u"Dataset not in edit or insert mode."_s});
    QCOMPARE(m_window->sqlMechs().integer(u"ArmorH"_s), 4);
    QCOMPARE(m_window->sqlMechs().state(), Dataset::State::Browse);
}

void tst_MainEditing::maxArmorFillsBareDesign()
{
    start();
    newDesignWith(u"MaxTonnage=20 InternalCT=6 InternalT=5 InternalA=3 InternalL=4 Engine=80 "
                  u"ArmorH=0 ArmorCT=0 ArmorCTr=0 ArmorLT=0 ArmorLTr=0 ArmorRT=0 ArmorRTr=0 "
                  u"ArmorLA=0 ArmorRA=0 ArmorLL=0 ArmorRL=0"_s);
    QTest::mouseClick(m_window->findChild<QAbstractButton *>(u"cmdMaxArmor"_s), Qt::LeftButton);
    QVERIFY(prompter().texts().isEmpty());
    const Dataset &design = m_window->sqlMechs();
    const QList<std::pair<const char16_t *, int>> expected{
        {u"ArmorH", 9},   {u"ArmorCT", 6}, {u"ArmorCTr", 6}, {u"ArmorLT", 5},
        {u"ArmorLTr", 5}, {u"ArmorRT", 5}, {u"ArmorRTr", 5}, {u"ArmorLA", 6},
        {u"ArmorRA", 6},  {u"ArmorLL", 8}, {u"ArmorRL", 8}};
    for (const auto &[field, points] : expected)
        QCOMPARE(design.integer(QString::fromUtf16(field)), points);
    // 69 points of standard armour weigh 4.3125 tons.
    QCOMPARE(m_window->findChild<QLabel *>(u"lblWeightArmor"_s)->text(),
             QLocale().toString(4.31, 'f', 2));
    QCOMPARE(m_window->statusBar()->currentMessage(), u"Max Armor added 69 armour points."_s);
}

// A fill that adds nothing, or stops short of the caps, says why in the
// status bar: otherwise the button looks broken.
void tst_MainEditing::maxArmorSaysWhyItStopped_data()
{
    QTest::addColumn<QString>("armor");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("message");
    // Every location of the 75-ton base at its cap, 231 points.
    const QString full = u"ArmorH=9 ArmorCT=34 ArmorCTr=12 ArmorLT=24 ArmorLTr=8 ArmorRT=24 "
                         u"ArmorRTr=8 ArmorLA=24 ArmorRA=24 ArmorLL=32 ArmorRL=32"_s;
    // The head and the centre torso full; the heat sinks take the tonnage.
    const QString front = u"ArmorH=9 ArmorCT=34 ArmorCTr=12"_s;
    QTest::newRow("every location at its cap")
        << full << 0 << u"Max Armor added nothing: every location is at its cap."_s;
    QTest::newRow("no free tonnage")
        << u"HS=50 "_s + front << 0 << u"Max Armor added nothing: no free tonnage is left."_s;
    QTest::newRow("the free tonnage runs out")
        << u"HS=49 "_s + front << 1
        << u"Max Armor added 1 armour point; the free tonnage is used up."_s;
    // A stored left arm above its cap holds the right arm's share.
    QTest::newRow("the total at its maximum")
        << full + u" ArmorLA=48 ArmorRA=0"_s << 0
        << u"Max Armor added nothing: the armour total is at its maximum of 231 points."_s;
}

void tst_MainEditing::maxArmorSaysWhyItStopped()
{
    QFETCH(QString, armor);
    QFETCH(int, added);
    QFETCH(QString, message);
    addDesign(u"Plated"_s, base + u' ' + armor);
    start();
    showDesign(u"Plated"_s);
    clickNav("DBNavigatorSpec1", "nbEdit");
    int before = 0;
    for (const QString &field : spinFields.filter(u"Armor"_s))
        before += m_window->sqlMechs().integer(field);
    QTest::mouseClick(m_window->findChild<QAbstractButton *>(u"cmdMaxArmor"_s), Qt::LeftButton);
    int after = 0;
    for (const QString &field : spinFields.filter(u"Armor"_s))
        after += m_window->sqlMechs().integer(field);
    QCOMPARE(after - before, added);
    QVERIFY(prompter().texts().isEmpty());
    QCOMPARE(m_window->statusBar()->currentMessage(), message);
}

void tst_MainEditing::mascAndTsmExcludeEachOther()
{
    addDesign(u"Brawler"_s, base + u" TSM=1 MASC=0"_s);
    start();
    showDesign(u"Brawler"_s);
    auto *masc = m_window->findChild<TDBCheckBoxNew *>(u"chkMASC"_s);
    auto *tsm = m_window->findChild<TDBCheckBoxNew *>(u"chkTSM"_s);

    // Browsing: the click changes nothing.
    tick("chkMASC");
    QVERIFY(!masc->isChecked());
    QVERIFY(tsm->isChecked());

    clickNav("DBNavigatorSpec1", "nbEdit");
    tick("chkMASC");
    QVERIFY(masc->isChecked());
    QVERIFY(!tsm->isChecked());
    tick("chkTSM");
    QVERIFY(!masc->isChecked());
    QVERIFY(tsm->isChecked());
    clickNav("DBNavigatorSpec3", "nbPost");
    QCOMPARE(stored(u"Brawler"_s, u"MASC"_s), u"0"_s);
    QCOMPARE(stored(u"Brawler"_s, u"TSM"_s), u"1"_s);
}

void tst_MainEditing::actuatorRefusedWhenItsSlotIsTaken()
{
    // Nine one-slot items fill the left arm from its top slot down to the hand's.
    QString items;
    for (int n = 1; n <= 9; ++n)
        items += u"Weapon%1=LSR-S "_s.arg(n);
    QString positions;
    for (int n = 1; n <= 9; ++n)
        positions += u" Weapon%1Pos=7"_s.arg(n);
    addDesign(u"Lefty"_s, base + u" LowerArmLeft=0 HandLeft=0"_s + positions, items);
    start();
    showDesign(u"Lefty"_s);
    QCOMPARE(m_window->criticals().slot(CriticalSlots::LeftHandSlot).content, u"Laser S"_s);
    QVERIFY(m_window->criticals().isFree(CriticalSlots::LeftLowerArmSlot));

    clickNav("DBNavigatorSpec1", "nbEdit");
    tick("chkLeftHand");
    QCOMPARE(prompter().texts(), QStringList{u"No space for Left Hand!"_s});
    QCOMPARE(prompter().asked().first().icon, Prompter::Icon::Warning);
    QVERIFY(!m_window->sqlMechs().logical(u"HandLeft"_s));
    QVERIFY(!m_window->findChild<TDBCheckBoxNew *>(u"chkLeftHand"_s)->isChecked());
    QCOMPARE(m_window->criticals().slot(CriticalSlots::LeftHandSlot).content, u"Laser S"_s);

    // The lower arm's slot is free: fitting it claims the slot, removing it frees it again.
    prompter().clear();
    tick("chkLeftArm");
    QVERIFY(prompter().texts().isEmpty());
    QCOMPARE(m_window->criticals().slot(CriticalSlots::LeftLowerArmSlot).content, u"Lower Arm"_s);
    tick("chkLeftArm");
    QCOMPARE(m_window->criticals().slot(CriticalSlots::LeftLowerArmSlot).content,
             CriticalSlots::freeMarker());
    QVERIFY(prompter().texts().isEmpty());
}

void tst_MainEditing::addRemovePostAndReload()
{
    addDesign(u"Cargo"_s, base + u" Weapon1Pos=8 Weapon2Pos=3"_s, u"Weapon1=LSR-M Weapon2=FLM"_s);
    start();
    showDesign(u"Cargo"_s);
    WeaponList &weapons = m_window->weapons();
    QCOMPARE(weapons.count(), 2);

    clickNav("DBNavigatorSpec1", "nbEdit");
    selectEquipment(u"Laser S"_s);
    QTest::mouseClick(m_window->findChild<QAbstractButton *>(u"cmdAddEquipment"_s), Qt::LeftButton);
    QCOMPARE(weapons.count(), 3);
    QCOMPARE(weapons.cell(2, WeaponList::Pos), u"___"_s);
    auto *grid = m_window->findChild<QTableView *>(u"grdWeapons"_s);
    QCOMPARE(grid->selectionModel()->selectedRows().value(0).row(), 2);
    clickNav("DBNavigatorSpec3", "nbPost");
    QCOMPARE(stored(u"Cargo"_s, u"Weapon3"_s), u"LSR-S"_s);
    QCOMPARE(stored(u"Cargo"_s, u"Weapon3Pos"_s), u"0"_s);
    QCOMPARE(stored(u"Cargo"_s, u"Weapon4"_s), QString());
    // Stored unplaced, it loads as "???".
    QCOMPARE(weapons.count(), 3);
    QCOMPARE(weapons.cell(2, WeaponList::Pos), u"???"_s);

    clickNav("DBNavigatorSpec1", "nbEdit");
    grid->selectRow(0);
    QTest::mouseClick(m_window->findChild<QAbstractButton *>(u"cmdRemoveEquipment"_s),
                      Qt::LeftButton);
    QCOMPARE(weapons.count(), 2);
    QCOMPARE(weapons.cell(0, WeaponList::Code), u"FLM"_s);
    clickNav("DBNavigatorSpec3", "nbPost");
    QCOMPARE(stored(u"Cargo"_s, u"Weapon1"_s), u"FLM"_s);
    QCOMPARE(stored(u"Cargo"_s, u"Weapon1Pos"_s), u"3"_s);
    QCOMPARE(stored(u"Cargo"_s, u"Weapon2"_s), u"LSR-S"_s);
    QCOMPARE(stored(u"Cargo"_s, u"Weapon3"_s), QString());
    QCOMPARE(weapons.count(), 2);

    // A listed item is always selected; with none left, "Remove" does nothing.
    auto *remove = m_window->findChild<QAbstractButton *>(u"cmdRemoveEquipment"_s);
    for (int n = 0; n < 3; ++n)
        QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(weapons.count(), 0);
    QVERIFY(prompter().texts().isEmpty());
}

void tst_MainEditing::addRefusesA33rdItem()
{
    start();
    newDesignWith({});
    selectEquipment(u"Flamer"_s);
    auto *add = m_window->findChild<QAbstractButton *>(u"cmdAddEquipment"_s);
    for (int n = 0; n < 32; ++n)
        QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(m_window->weapons().count(), 32);
    QVERIFY(prompter().texts().isEmpty());
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(m_window->weapons().count(), 32);
    QCOMPARE(prompter().texts().size(), 1);
    QVERIFY(prompter().texts().first().contains(u"32"_s));
}

void tst_MainEditing::untouchedOddSlotsAskNothing()
{
    // A stored list that a store would write differently is not the user's change.
    addDesign(u"Oddslot"_s, base + u" Weapon1Pos=99 Weapon3Pos=1"_s,
              u"Weapon1=LSR-M Weapon2=NOSUCH Weapon3=LSR-S"_s);
    start();
    showDesign(u"Oddslot"_s);
    QCOMPARE(m_window->weapons().count(), 2);
    clickNav("DBNavigatorSpec1", "nbEdit");
    m_window->close();
    QVERIFY(prompter().texts().isEmpty());
    QCOMPARE(stored(u"Oddslot"_s, u"Weapon1Pos"_s), u"99"_s);
    QCOMPARE(stored(u"Oddslot"_s, u"Weapon2"_s), u"NOSUCH"_s);
}

void tst_MainEditing::badStoredDesignEditsAndStores()
{
    // An unknown code, a blank slot, position 99, 29 items crammed into the
    // head, negative counts and a tonnage off the 5-ton grid.
    QString items = u"Weapon1=NOSUCH Weapon2= Weapon3=LSR-M"_s;
    QString numbers = u" Weapon1Pos=2 Weapon3Pos=99 JJ=-3 ArmorH=-5 MaxTonnage=93"_s;
    for (int n = 4; n <= 32; ++n) {
        items += u" Weapon%1=LSR-S"_s.arg(n);
        numbers += u" Weapon%1Pos=1"_s.arg(n);
    }
    addDesign(u"Wreck"_s, base + numbers, items);
    start();
    m_window->findChild<QAction *>(u"OptionManyMessages"_s)->setChecked(true);
    showDesign(u"Wreck"_s);
    // One box for the whole load, however many items did not fit.
    QCOMPARE(prompter().texts().size(), 1);
    QVERIFY(prompter().texts().first().contains(u"times)"_s));
    QCOMPARE(m_window->weapons().count(), 30);
    QCOMPARE(m_window->weapons().cell(0, WeaponList::Pos), u"???"_s);

    prompter().clear();
    clickNav("DBNavigatorSpec1", "nbEdit");
    spin(u"spnArmorHead"_s, true);
    spin(u"spnJumpJets"_s, false);
    spin(u"spnMaxTonnage"_s, true);
    QCOMPARE(prompter().texts(), QStringList{u"No Jumps Jets to delete!"_s});
    clickNav("DBNavigatorSpec3", "nbPost");
    QCOMPARE(stored(u"Wreck"_s, u"ArmorH"_s), u"-4"_s);
    QCOMPARE(stored(u"Wreck"_s, u"JJ"_s), u"-3"_s);
    QCOMPARE(stored(u"Wreck"_s, u"MaxTonnage"_s), u"98"_s);
    // The items were not touched, so their fields are stored back as they were.
    QCOMPARE(stored(u"Wreck"_s, u"Weapon1"_s), u"NOSUCH"_s);
    QCOMPARE(stored(u"Wreck"_s, u"Weapon1Pos"_s), u"2"_s);
    QCOMPARE(stored(u"Wreck"_s, u"Weapon3Pos"_s), u"99"_s);
    QCOMPARE(stored(u"Wreck"_s, u"Weapon32"_s), u"LSR-S"_s);
}

void tst_MainEditing::brokenRulesShowInRed()
{
    start();
    // Red of a shade that reads on the window's background.
    const auto isRed = [this](const char *name) {
        const QLabel *label = m_window->findChild<QLabel *>(QString::fromLatin1(name));
        const QColor colour = label->palette().color(QPalette::WindowText);
        return colour.hslHue() == 0 && colour.hslSaturation() == 255;
    };
    newDesignWith(u"ArmorLA=30 ArmorLT=20 ArmorLTr=13"_s);
    m_window->UpdateInfo();
    QVERIFY(isRed("lblArmorLA"));
    QVERIFY(isRed("lblArmorLT"));
    QVERIFY(isRed("lblArmorLTr"));
    QVERIFY(!isRed("lblArmorRA"));
    QVERIFY(!isRed("lblWeightAvailable"));

    m_window->sqlMechs().setInteger(u"HS"_s, 500);
    QVERIFY(isRed("lblWeightAvailable"));
    m_window->sqlMechs().setInteger(u"ArmorLA"_s, 24);
    QVERIFY(!isRed("lblArmorLA"));
}

void tst_MainEditing::equipmentNavigatorAndGridLayout()
{
    start();
    auto *list = m_window->findChild<QTableView *>(u"DBGrid2"_s);
    const int rows = list->model()->rowCount();
    QVERIFY(rows > 3);
    // The list opens on its first row, where "Add" takes its item from.
    QCOMPARE(list->currentIndex().row(), 0);
    clickNav("DBNavigatorSpec5", "nbNext");
    QCOMPARE(list->currentIndex().row(), 1);
    clickNav("DBNavigatorSpec5", "nbSetBookmark");
    clickNav("DBNavigatorSpec5", "nbLast");
    QCOMPARE(list->currentIndex().row(), rows - 1);
    clickNav("DBNavigatorSpec5", "nbGotoBookmark");
    QCOMPARE(list->currentIndex().row(), 1);
    clickNav("DBNavigatorSpec5", "nbFirst");
    QCOMPARE(list->currentIndex().row(), 0);

    auto *grid = m_window->findChild<QTableView *>(u"grdWeapons"_s);
    const int widths[] = {40, 30, 30, 50, 30, 20, 20, 20, 20, 20, 40, 30};
    for (int column = 0; column < WeaponList::ColumnCount; ++column)
        QCOMPARE(grid->columnWidth(column), widths[column]);
}

// The item "Add" takes is the one the user sees selected: a selected row
// scrolled out of sight comes back into view, and without a selected row
// nothing is added.
void tst_MainEditing::addTakesTheSelectedRowIntoView()
{
    start();
    auto *list = m_window->findChild<QTableView *>(u"DBGrid2"_s);
    auto *grid = m_window->findChild<QTableView *>(u"grdWeapons"_s);
    const QAbstractItemModel *model = list->model();
    const int last = model->rowCount() - 1;
    list->setCurrentIndex(model->index(last, 0));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->minimum());
    QVERIFY2(!list->viewport()->rect().intersects(list->visualRect(model->index(last, 0))),
             "the list is too short to hide its last row");

    auto *add = m_window->findChild<QAbstractButton *>(u"cmdAddEquipment"_s);
    const int items = grid->model()->rowCount();
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(grid->model()->rowCount(), items + 1);
    QCOMPARE(grid->model()->index(items, 0).data().toString(),
             model->index(last, 0).data().toString());
    QVERIFY(list->viewport()->rect().contains(list->visualRect(model->index(last, 0))));

    list->clearSelection();
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(grid->model()->rowCount(), items + 1);
}

// Wheeling on past either end of the equipment list must not scroll the
// window's scroll box: the list would slide away under the pointer.
void tst_MainEditing::wheelStaysInsideTheEquipmentList()
{
    start();
    auto *list = m_window->findChild<QTableView *>(u"DBGrid2"_s);
    QScrollArea *box = nullptr;
    for (QWidget *parent = list->parentWidget(); parent && !box; parent = parent->parentWidget())
        box = qobject_cast<QScrollArea *>(parent);
    QVERIFY(box);
    // A scroll box with room to move either way.
    box->widget()->resize(box->widget()->width(), box->viewport()->height() * 3);
    QTRY_VERIFY(box->verticalScrollBar()->maximum() > 0);
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum() / 2);
    const int boxAt = box->verticalScrollBar()->value();

    for (const int delta : {-120, 120}) {
        QScrollBar *bar = list->verticalScrollBar();
        bar->setValue(delta < 0 ? bar->maximum() : bar->minimum());
        const QPointF at = QRectF(list->viewport()->rect()).center();
        QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Only a wheel from the window system travels on to the parents, and
        // sendEvent() would mark it as the program's own.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(list->viewport(), &wheel);
        QCOMPARE(box->verticalScrollBar()->value(), boxAt);
    }
}

QTEST_MAIN(tst_MainEditing)
#include "tst_mainediting.moc"
