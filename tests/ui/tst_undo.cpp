#include "model/CriticalSlots.h"
#include "model/DesignFields.h"
#include "model/WeaponList.h"
#include "store/Dataset.h"
#include "support/WindowFixture.h"
#include "ui/crits/TfrmCrits.h"
#include "ui/details/TfrmDetail.h"
#include "ui/main/EditHistory.h"
#include "ui/main/TfrmMain.h"
#include "ui/widgets/TDBCheckBoxNew.h"
#include "ui/widgets/TSpinButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A 75-ton design with its structure, two placed items, the left arm's
// actuators, an empty second description and no first one (NULL).
const QString armed =
    u"MaxTonnage=75 InternalH=3 InternalCT=23 InternalT=16 InternalA=12 InternalL=16 Walking=4 "
    u"Engine=300 HS=12 JJ=2 ArmorH=9 ArmorCT=30 ArmorCTr=10 ArmorLT=20 ArmorLTr=8 ArmorRT=20 "
    u"ArmorRTr=8 ArmorLA=20 ArmorRA=20 ArmorLL=28 ArmorRL=28 LowerArmLeft=1 HandLeft=1 "
    u"LowerArmRight=1 HandRight=0 Weapon1Pos=3 Weapon2Pos=7 Weapon3Pos=0 ModHeat=2"_s;
const QString armedText = u"Weapon1=LSR-M Weapon2=LSR-S Weapon3=PLS-2 Era=IS Description2="_s;
// 20 tons of bare structure, nothing fitted, every option NULL.
const QString bare = u"MaxTonnage=20 InternalH=3 InternalCT=6 InternalT=5 InternalA=3 "
                     u"InternalL=4 Walking=6 Engine=120 HS=10"_s;

const QStringList spinControls{
    u"spnMaxTonnage"_s, u"spnWalking"_s,   u"spnJumpJets"_s,     u"spnJumping"_s,
    u"spnHeatSinks"_s,  u"spnArmorHead"_s, u"spnArmorLeftArm"_s, u"spnArmorRightArm"_s,
    u"SpinButton8"_s,   u"SpinButton9"_s,  u"spnArmorCT"_s,      u"SpinButton3"_s,
    u"spnArmorLT"_s,    u"spnArmorLTr"_s,  u"spnArmorRT"_s,      u"spnArmorRTr"_s};
const QStringList optionBoxes{u"chkMASC"_s,        u"chkTSM"_s,         u"DBCheckBoxNew1"_s,
                              u"DBCheckBoxNew2"_s, u"DBCheckBoxNew3"_s, u"DBCheckBoxNew4"_s,
                              u"chkLeftArm"_s,     u"chkRightArm"_s,    u"chkLeftHand"_s,
                              u"chkRightHand"_s};
const QStringList quirkBoxes{u"chkQuad"_s,     u"chkHasTurret"_s, u"chkCanTwist"_s,
                             u"chkCanPunch"_s, u"chkCanKick"_s,   u"chkCanEject"_s};
const QStringList modifierBoxes{u"edModPilotEject"_s, u"edModRoughFall"_s,     u"edModDetect"_s,
                                u"edModDamagePhys"_s, u"edModDamageRamming"_s, u"edModToHit"_s,
                                u"edModToHitAir"_s,   u"edModToHitPhys"_s,     u"edModHeat"_s,
                                u"edModRepairCost"_s};
const QStringList textBoxes{u"edName"_s, u"edDescription1"_s, u"edDescription2"_s, u"edIcon"_s};
// The empty text among them: typed away, a NULL field becomes the empty text.
const QStringList typedTexts{QString(), u"Kestrel"_s, u"x"_s, u"7"_s, u"-1"_s, u"Vane 2"_s};
const QStringList typedFigures{QString(), u"7"_s, u"-1"_s, u"3"_s};

// One thing a person does: the control it acts on and, where it matters, what
// with (a direction, a row, a location, a text).
struct Gesture {
    enum Kind { Spin, Option, MaxArmor, Add, Remove, Place, Modifier, Quirk, Text, Era };
    Kind kind = Spin;
    QString target;
    int choice = 0;
    QString text;
};

// Everything an undo must put back: every design field (NULL apart from the
// empty text), the items, the slots, what the windows show and whether the
// design counts as changed.
struct DesignState {
    QList<QVariant> fields;
    QList<QStringList> items;
    QList<CriticalSlot> slotTable;
    QStringList shown;
    bool modified = false;
};

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

QString valueText(const QVariant &value)
{
    return value.isNull()
               ? u"NULL"_s
               : u"%1 \"%2\""_s.arg(QString::fromLatin1(value.typeName()), value.toString());
}

// The first difference in words, empty when there is none.
QString difference(const DesignState &a, const DesignState &b, bool withFlags = true)
{
    const QStringList names = designFieldNames();
    for (qsizetype i = 0; i < a.fields.size(); ++i) {
        if (!sameValue(a.fields[i], b.fields[i]))
            return u"field %1: %2 against %3"_s.arg(names[i], valueText(a.fields[i]),
                                                    valueText(b.fields[i]));
    }
    if (a.items != b.items)
        return u"items: %1 against %2"_s.arg(a.items.size()).arg(b.items.size());
    for (qsizetype i = 0; i < a.slotTable.size(); ++i) {
        if (!(a.slotTable[i] == b.slotTable[i]))
            return u"slot %1: \"%2\" against \"%3\""_s.arg(i).arg(a.slotTable[i].content,
                                                                  b.slotTable[i].content);
    }
    for (qsizetype i = 0; i < a.shown.size(); ++i) {
        if (a.shown[i] != b.shown[i])
            return u"shown: %1 against %2"_s.arg(a.shown[i], b.shown[i]);
    }
    if (withFlags && a.modified != b.modified)
        return u"modified: %1 against %2"_s.arg(a.modified).arg(b.modified);
    return {};
}

QString describe(const Gesture &gesture)
{
    return u"%1 %2 %3 \"%4\""_s.arg(gesture.kind)
        .arg(gesture.target)
        .arg(gesture.choice)
        .arg(gesture.text);
}

} // namespace

Q_DECLARE_METATYPE(Gesture)

// Undo and redo within an edit, driven the way a person drives the windows:
// spin arrows, option boxes, Max Armor, Add and Remove, placements in the
// Criticals window, the Details window's modifiers and quirks, typed texts.
class tst_Undo : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void randomGesturesUndoAndRedoExactly_data();
    void randomGesturesUndoAndRedoExactly();
    void menuNamesTheStep_data();
    void menuNamesTheStep();
    void typingIsOneStepUntilCommitted();
    void refusedGestureIsNoStep();
    void historyEndsWithTheEdit_data();
    void historyEndsWithTheEdit();
    void stoppedPostLeavesTheSteps();
    void noUndoUnderAnotherGesturesMessage();

private:
    void start(const QString &design);
    DesignState capture() const;
    Gesture randomGesture(QRandomGenerator &random) const;
    void perform(const Gesture &gesture);
    QAction *action(const char *name) const
    {
        return m_window->findChild<QAction *>(QString::fromLatin1(name));
    }
    template <typename T> T *control(const QString &name) const
    {
        T *found = m_window->findChild<T *>(name);
        if (!found)
            found = m_fixture->detail().findChild<T *>(name);
        if (!found)
            found = m_fixture->crits().findChild<T *>(name);
        return found;
    }
    void type(QLineEdit *box, const QString &text);

    std::unique_ptr<WindowFixture> m_fixture;
    TfrmMain *m_window = nullptr;
};

void tst_Undo::init()
{
    m_fixture = std::make_unique<WindowFixture>();
    m_fixture->addDesign(u"Armed"_s, armed, armedText);
    m_fixture->addDesign(u"Bare"_s, bare);
}

void tst_Undo::cleanup()
{
    m_window = nullptr;
    m_fixture.reset();
}

// Editing the named design, the first of all of them for "*", or a new one
// for an empty name. The Criticals
// and Details windows stand open beside the main window, so they are clicked
// where a person clicks them; modal, they would hold the test.
void tst_Undo::start(const QString &design)
{
    m_fixture->start();
    m_window = &m_fixture->main();
    if (design == u"*") {
        m_window->findChild<QLineEdit *>(u"edSearch"_s)->clear();
        QTest::mouseClick(m_window->findChild<QAbstractButton *>(u"cmdSearch"_s), Qt::LeftButton);
        QVERIFY(m_window->sqlMechs().rowCount() > 1);
        m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    } else if (design.isEmpty()) {
        m_fixture->clickNav("DBNavigatorSpec1", "nbInsert");
    } else {
        m_fixture->showDesign(design);
        m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    }
    QVERIFY(m_window->IsEditing());
    for (QDialog *window : {static_cast<QDialog *>(&m_fixture->crits()),
                            static_cast<QDialog *>(&m_fixture->detail())}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
}

DesignState tst_Undo::capture() const
{
    DesignState state;
    const Dataset &design = m_window->sqlMechs();
    for (const QString &field : designFieldNames())
        state.fields.append(design.value(field));
    const WeaponList &weapons = m_window->weapons();
    for (int row = 0; row < weapons.count(); ++row) {
        QStringList cells;
        for (int column = 0; column < WeaponList::ColumnCount; ++column)
            cells.append(weapons.cell(row, column));
        state.items.append(cells);
    }
    for (int index = 1; index <= CriticalSlots::SlotCount; ++index)
        state.slotTable.append(m_window->criticals().slot(index));
    // Every label, box and check mark of the three windows; the status bar
    // says what a gesture did, which no undo takes back.
    for (const QWidget *window : {static_cast<const QWidget *>(m_window),
                                  static_cast<const QWidget *>(&m_fixture->detail()),
                                  static_cast<const QWidget *>(&m_fixture->crits())}) {
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            if (!qobject_cast<const QStatusBar *>(label->parentWidget()))
                state.shown.append(label->objectName() + u'=' + label->text());
        }
        for (const QLineEdit *box : window->findChildren<QLineEdit *>())
            state.shown.append(box->objectName() + u'=' + box->text());
        for (const QCheckBox *box : window->findChildren<QCheckBox *>())
            state.shown.append(box->objectName() + u'=' + QString::number(box->checkState()) +
                               QString::number(box->isEnabled()));
    }
    state.modified = design.isModified();
    return state;
}

Gesture tst_Undo::randomGesture(QRandomGenerator &random) const
{
    const auto pick = [&random](const QStringList &list) {
        return list[random.bounded(int(list.size()))];
    };
    const int roll = random.bounded(100);
    Gesture gesture;
    if (roll < 34)
        gesture = {Gesture::Spin, pick(spinControls), random.bounded(2), {}};
    else if (roll < 46)
        gesture = {Gesture::Option, pick(optionBoxes), 0, {}};
    else if (roll < 49)
        gesture = {Gesture::MaxArmor, u"cmdMaxArmor"_s, 0, {}};
    else if (roll < 59)
        gesture = {Gesture::Add, u"DBGrid2"_s, random.bounded(1000), {}};
    else if (roll < 67)
        gesture = {Gesture::Remove, u"grdWeapons"_s, random.bounded(1000), {}};
    else if (roll < 77)
        gesture = {Gesture::Place, u"selLocation"_s, random.bounded(1000), {}};
    else if (roll < 83)
        gesture = {Gesture::Modifier, pick(modifierBoxes), 0, pick(typedFigures)};
    else if (roll < 89)
        gesture = {Gesture::Quirk, pick(quirkBoxes), 0, {}};
    else if (roll < 96)
        gesture = {Gesture::Text, pick(textBoxes), 0, pick(typedTexts)};
    else
        gesture = {Gesture::Era, u"selEra"_s, random.bounded(2), pick(typedTexts)};
    return gesture;
}

void tst_Undo::type(QLineEdit *box, const QString &text)
{
    // All of it replaced, as a person selects and types over it; the
    // edit ends with Return.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    else
        QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

void tst_Undo::perform(const Gesture &gesture)
{
    const auto press = [this](const QString &name) {
        QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton);
    };
    // On its mark: a box may be wider than its words, and a click beside them
    // is no click on the box.
    const auto tick = [](QCheckBox *box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    };
    switch (gesture.kind) {
    case Gesture::Spin: {
        auto *spin = control<TSpinButton>(gesture.target);
        QTest::mouseClick(gesture.choice ? spin->upButton() : spin->downButton(), Qt::LeftButton);
        break;
    }
    case Gesture::Option:
        tick(control<QCheckBox>(gesture.target));
        break;
    case Gesture::MaxArmor:
        press(gesture.target);
        break;
    case Gesture::Quirk: {
        // A quirk's box writes when the focus leaves it.
        auto *box = control<TDBCheckBoxNew>(gesture.target);
        tick(box);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
        break;
    }
    case Gesture::Add: {
        auto *list = control<QTableView>(gesture.target);
        const QModelIndex item =
            list->model()->index(gesture.choice % list->model()->rowCount(), 0);
        list->selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
        press(u"cmdAddEquipment"_s);
        break;
    }
    case Gesture::Remove: {
        const int count = m_window->weapons().count();
        if (count > 0)
            control<QTableView>(gesture.target)->selectRow(gesture.choice % count);
        press(u"cmdRemoveEquipment"_s);
        break;
    }
    case Gesture::Place: {
        const int count = m_window->weapons().count();
        if (count == 0)
            break;
        auto *grid = m_fixture->crits().findChild<QTableView *>(u"grdWeapons"_s);
        const QModelIndex item = grid->model()->index(gesture.choice % count, 0);
        grid->scrollTo(item);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(item).center());
        auto *box = control<QComboBox>(gesture.target);
        if (box->count() > 0)
            box->setCurrentIndex(gesture.choice % box->count());
        press(u"cmdAllocate"_s);
        break;
    }
    case Gesture::Modifier:
    case Gesture::Text:
        type(control<QLineEdit>(gesture.target), gesture.text);
        break;
    case Gesture::Era: {
        auto *box = control<QComboBox>(gesture.target);
        if (gesture.choice)
            QTest::keyClick(box, gesture.text.size() % 2 ? Qt::Key_Down : Qt::Key_Up);
        else
            type(box->lineEdit(), gesture.text);
        break;
    }
    }
}

void tst_Undo::randomGesturesUndoAndRedoExactly_data()
{
    QTest::addColumn<QString>("design");
    QTest::addColumn<quint32>("seed");

    QTest::newRow("armed") << u"Armed"_s << quint32(20261225);
    QTest::newRow("bare") << u"Bare"_s << quint32(71);
    QTest::newRow("new design") << QString() << quint32(4099);
}

// 200 gestures of every kind, then every one undone and redone: each undo
// gives exactly what there was before its gesture, all of them the design as
// the edit began, and redoing them all the design as the gestures left it,
// each with one recalculation.
void tst_Undo::randomGesturesUndoAndRedoExactly()
{
    QFETCH(QString, design);
    QFETCH(quint32, seed);

    start(design);
    EditHistory &history = m_window->editHistory();
    QRandomGenerator random(seed);
    const DesignState first = capture();

    struct Step {
        DesignState before;
        DesignState after;
        QString gesture;
    };
    QList<Step> steps;
    for (int n = 0; n < 200; ++n) {
        const Gesture gesture = randomGesture(random);
        const QString where = u"seed %1, gesture %2: %3"_s.arg(seed).arg(n).arg(describe(gesture));
        const DesignState before = capture();
        const int count = history.count();
        perform(gesture);
        const DesignState after = capture();
        // A gesture is a step exactly when it changed the design.
        const bool changed = !difference(before, after, false).isEmpty();
        QVERIFY2(history.count() == count + (changed ? 1 : 0),
                 qPrintable(where + u", steps %1 to %2"_s.arg(count).arg(history.count())));
        if (changed)
            steps.append({before, after, where});
    }
    m_fixture->prompter().clear();
    const DesignState last = capture();

    QSignalSpy recalculations(m_window, &TfrmMain::recalculated);
    for (qsizetype i = steps.size() - 1; i >= 0; --i) {
        QVERIFY2(action("EditUndo")->isEnabled(), qPrintable(steps[i].gesture));
        recalculations.clear();
        action("EditUndo")->trigger();
        const QString wrong = difference(capture(), steps[i].before);
        QVERIFY2(wrong.isEmpty(), qPrintable(u"undo of "_s + steps[i].gesture + u": "_s + wrong));
        QVERIFY2(recalculations.count() == 1, qPrintable(steps[i].gesture));
    }
    QVERIFY2(difference(capture(), first).isEmpty(), qPrintable(u"seed %1"_s.arg(seed)));
    QVERIFY(!action("EditUndo")->isEnabled());

    for (const Step &step : steps) {
        recalculations.clear();
        action("EditRedo")->trigger();
        const QString wrong = difference(capture(), step.after);
        QVERIFY2(wrong.isEmpty(), qPrintable(u"redo of "_s + step.gesture + u": "_s + wrong));
        QVERIFY2(recalculations.count() == 1, qPrintable(step.gesture));
    }
    QVERIFY2(difference(capture(), last).isEmpty(), qPrintable(u"seed %1"_s.arg(seed)));
    QVERIFY(!action("EditRedo")->isEnabled());
    QCOMPARE(m_fixture->prompter().texts(), QStringList());
}

// The menu names the step it would undo or redo.
void tst_Undo::menuNamesTheStep_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<QString>("step");

    QTest::newRow("spin up") << Gesture{Gesture::Spin, u"spnMaxTonnage"_s, 1, {}}
                             << u"Tonnage up"_s;
    QTest::newRow("spin down") << Gesture{Gesture::Spin, u"spnArmorLeftArm"_s, 0, {}}
                               << u"Left arm armor down"_s;
    QTest::newRow("option with its rule")
        << Gesture{Gesture::Option, u"chkMASC"_s, 0, {}} << u"Tick MASC"_s;
    QTest::newRow("actuator") << Gesture{Gesture::Option, u"chkLeftArm"_s, 0, {}}
                              << u"Untick Left Arm"_s;
    QTest::newRow("Max Armor") << Gesture{Gesture::MaxArmor, u"cmdMaxArmor"_s, 0, {}}
                               << u"Max Armor"_s;
    QTest::newRow("Add") << Gesture{Gesture::Add, u"Laser M"_s, 0, {}} << u"Add Medium Laser"_s;
    QTest::newRow("Remove") << Gesture{Gesture::Remove, u"grdWeapons"_s, 0, {}}
                            << u"Remove Medium Laser"_s;
    // The third item stands unplaced; the left torso has room for it.
    QTest::newRow("placement") << Gesture{Gesture::Place, u"selLocation"_s, 2, u"Left Torso"_s}
                               << u"Place Pulse Laser, Class 2 in Left Torso"_s;
    QTest::newRow("name") << Gesture{Gesture::Text, u"edName"_s, 0, u"Kestrel"_s}
                          << u"Edit Design name"_s;
    QTest::newRow("modifier") << Gesture{Gesture::Modifier, u"edModHeat"_s, 0, u"-1"_s}
                              << u"Edit Heat"_s;
    QTest::newRow("quirk") << Gesture{Gesture::Quirk, u"chkCanKick"_s, 0, {}}
                           << u"Tick Mech can Kick"_s;
}

void tst_Undo::menuNamesTheStep()
{
    QFETCH(Gesture, gesture);
    QFETCH(QString, step);

    start(u"Armed"_s);
    QCOMPARE(action("EditUndo")->text(), u"&Undo"_s);
    QVERIFY(!action("EditUndo")->isEnabled());
    if (gesture.kind == Gesture::Add) {
        auto *list = m_window->findChild<QTableView *>(u"DBGrid2"_s);
        const QAbstractItemModel *model = list->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == gesture.target)
                gesture.choice = row;
        }
        gesture.target = u"DBGrid2"_s;
    }
    if (gesture.kind == Gesture::Place) {
        auto *box = control<QComboBox>(gesture.target);
        auto *grid = m_fixture->crits().findChild<QTableView *>(u"grdWeapons"_s);
        grid->setCurrentIndex(grid->model()->index(gesture.choice, 0));
        box->setCurrentIndex(box->findText(gesture.text));
        QTest::mouseClick(control<QAbstractButton>(u"cmdAllocate"_s), Qt::LeftButton);
    } else {
        perform(gesture);
    }
    QCOMPARE(m_fixture->prompter().texts(), QStringList());
    QCOMPARE(action("EditUndo")->text(), u"&Undo "_s + step);
    QVERIFY(action("EditUndo")->isEnabled());
    QCOMPARE(action("EditRedo")->text(), u"&Redo"_s);
    action("EditUndo")->trigger();
    QCOMPARE(action("EditRedo")->text(), u"&Redo "_s + step);
    QCOMPARE(action("EditUndo")->text(), u"&Undo"_s);
}

// The keys typed into a box are one step once the edit ends, and a second
// edit of the same box is a step of its own.
void tst_Undo::typingIsOneStepUntilCommitted()
{
    start(u"Bare"_s);
    EditHistory &history = m_window->editHistory();
    auto *name = m_window->findChild<QLineEdit *>(u"edName"_s);
    type(name, u"Kestrel"_s);
    QCOMPARE(history.count(), 1);
    type(name, u"Vane"_s);
    QCOMPARE(history.count(), 2);
    // Typed and typed away again before the edit ends: nothing to undo.
    QTest::keyClicks(name, u"xy"_s);
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(history.count(), 2);

    // Typed into and emptied again, a NULL field holds the empty text now:
    // that is a change, and its undo gives NULL back.
    Dataset &design = m_window->sqlMechs();
    auto *description = m_window->findChild<QLineEdit *>(u"edDescription1"_s);
    QVERIFY(design.value(u"Description1"_s).isNull());
    QTest::keyClicks(description, u"x"_s);
    QTest::keyClick(description, Qt::Key_Backspace);
    QTest::keyClick(description, Qt::Key_Return);
    QCOMPARE(history.count(), 3);
    QVERIFY(!design.value(u"Description1"_s).isNull());
    QCOMPARE(design.text(u"Description1"_s), QString());
    action("EditUndo")->trigger();
    QVERIFY(design.value(u"Description1"_s).isNull());

    action("EditUndo")->trigger();
    QCOMPARE(m_window->sqlMechs().text(u"Name"_s), u"Kestrel"_s);
    action("EditUndo")->trigger();
    QCOMPARE(m_window->sqlMechs().text(u"Name"_s), u"Bare"_s);
    QCOMPARE(name->text(), u"Bare"_s);
    QVERIFY(!m_window->sqlMechs().isModified());
}

// A click its rule refuses changes nothing and leaves nothing to undo, also
// when a step came before it.
void tst_Undo::refusedGestureIsNoStep()
{
    start(u"Armed"_s);
    EditHistory &history = m_window->editHistory();
    perform({Gesture::Spin, u"spnHeatSinks"_s, 1, {}});
    QCOMPARE(history.count(), 1);
    // The head stands at its cap of 9.
    perform({Gesture::Spin, u"spnArmorHead"_s, 1, {}});
    QCOMPARE(history.count(), 1);
    QCOMPARE(action("EditUndo")->text(), u"&Undo Heat sinks up"_s);
}

void tst_Undo::historyEndsWithTheEdit_data()
{
    QTest::addColumn<QString>("design");
    QTest::addColumn<QString>("navigator");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("editing");

    QTest::newRow("post") << u"Armed"_s << u"DBNavigatorSpec3"_s << u"nbPost"_s << false;
    QTest::newRow("cancel") << u"Armed"_s << u"DBNavigatorSpec3"_s << u"nbCancel"_s << false;
    QTest::newRow("next design") << u"*"_s << u"DBNavigatorSpec2"_s << u"nbNext"_s << false;
    // A new design stores the edited one first and starts an edit of its own.
    QTest::newRow("new design") << u"Armed"_s << u"DBNavigatorSpec1"_s << u"nbInsert"_s << true;
}

// Whatever ends the edit ends its history: nothing is left to undo, in the
// next edit either, and while browsing both menu items stay disabled.
void tst_Undo::historyEndsWithTheEdit()
{
    QFETCH(QString, design);
    QFETCH(QString, navigator);
    QFETCH(QString, button);
    QFETCH(bool, editing);

    start(design);
    perform({Gesture::Spin, u"spnHeatSinks"_s, 1, {}});
    perform({Gesture::Spin, u"spnHeatSinks"_s, 1, {}});
    action("EditUndo")->trigger();
    QVERIFY(action("EditUndo")->isEnabled());
    QVERIFY(action("EditRedo")->isEnabled());

    m_fixture->clickNav(qPrintable(navigator), qPrintable(button));
    QCOMPARE(m_window->IsEditing(), editing);
    QCOMPARE(m_window->editHistory().count(), 0);
    QVERIFY(!action("EditUndo")->isEnabled());
    QVERIFY(!action("EditRedo")->isEnabled());
    QCOMPARE(action("EditUndo")->text(), u"&Undo"_s);
    if (!editing)
        m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    QCOMPARE(m_window->editHistory().count(), 0);
    QVERIFY(!action("EditUndo")->isEnabled());
    // "Cancel changes" still drops the whole edit, undone steps and all.
    if (button == u"nbCancel")
        QCOMPARE(m_fixture->stored(u"Armed"_s, u"HS"_s), u"12"_s);
}

// A post that stops (here the user keeps editing rather than overwrite a
// change made elsewhere) has written the items into the slot fields: no step
// of the user's, and the steps before it stay.
void tst_Undo::stoppedPostLeavesTheSteps()
{
    start(u"Armed"_s);
    perform({Gesture::Remove, u"grdWeapons"_s, 0, {}});
    QSqlQuery update(QSqlDatabase::database(u"KalvoranDB"_s));
    QVERIFY(update.prepare(u"UPDATE Mechs SET Era = 'Clan' WHERE Name = 'Armed'"_s));
    QVERIFY(update.exec());
    m_fixture->clickNav("DBNavigatorSpec3", "nbPost");
    QCOMPARE(m_fixture->prompter().asked().size(), 1);
    QCOMPARE(m_fixture->prompter().asked().first().kind, u"changedElsewhere"_s);
    QVERIFY(m_window->IsEditing());
    QCOMPARE(m_window->editHistory().count(), 1);
    QCOMPARE(action("EditUndo")->text(), u"&Undo Remove Medium Laser"_s);
    action("EditUndo")->trigger();
    QCOMPARE(m_window->weapons().count(), 3);
}

// While a gesture's message is up, the undo of its own step or an earlier one
// waits: the gesture is not over yet.
void tst_Undo::noUndoUnderAnotherGesturesMessage()
{
    start(u"Armed"_s);
    // 80 tons at walking 5 need the largest reactor; 85 tons adjust it.
    perform({Gesture::Spin, u"spnMaxTonnage"_s, 1, {}});
    perform({Gesture::Spin, u"spnWalking"_s, 1, {}});
    QCOMPARE(m_window->sqlMechs().integer(u"Engine"_s), 400);
    m_window->findChild<QAction *>(u"OptionManyMessages"_s)->setChecked(true);
    const int steps = m_window->editHistory().count();
    bool enabled = true;
    m_fixture->prompter().whileMessageShows([&] {
        enabled = action("EditUndo")->isEnabled();
        action("EditUndo")->trigger();
    });
    perform({Gesture::Spin, u"spnMaxTonnage"_s, 1, {}});
    QCOMPARE(m_fixture->prompter().texts(), QStringList{u"Engine size adjusted"_s});
    QVERIFY(!enabled);
    QCOMPARE(m_window->sqlMechs().integer(u"MaxTonnage"_s), 85);
    QCOMPARE(m_window->editHistory().count(), steps + 1);
    QVERIFY(action("EditUndo")->isEnabled());
}

QTEST_MAIN(tst_Undo)
#include "tst_undo.moc"
