// The main window's editing handlers: the spin buttons, the option boxes,
// "Max Armor" and the equipment buttons. Each is named after its control and
// event, so a reader finds a control's reaction by the control's name, and
// hands the click to the object of its concern; the rules themselves live in
// model/EditRules.
#include "ui/main/TfrmMain.h"

#include "ui_TfrmMain.h"

#include "loadout/LoadoutDesign.h"
#include "model/DesignFields.h"
#include "model/EditRules.h"
#include "model/WeaponStorage.h"
#include "store/StoreError.h"
#include "ui/main/DesignEditor.h"
#include "ui/main/EditHistory.h"
#include "ui/main/EquipmentPanel.h"
#include "ui/main/SuggestLoadoutDialog.h"
#include "ui/widgets/TDBCheckBoxNew.h"
#include "ui/widgets/TDBNavigatorSpec.h"
#include "ui/widgets/TSpinButton.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <tuple>

namespace {

// Turns clicks on the main window's editing controls into changes of the current design. For spin
// buttons and push buttons, setUpEditors routes the click through runWithDatabase and then
// m_history->runGesture before the handler runs; the check boxes call their handlers from an
// after-click hook instead. A spin handler builds a rule with one of the small factories here and
// gives it to m_editor, while the equipment buttons go to m_equipment. The Edit menu runs undo and
// redo on the same m_history and renames its entries when the history or the dataset's state
// changes. m_history must therefore exist before setUpEditors is called.
DesignEditor::SpinRule armor(const char16_t *code, int step)
{
    // The code is converted once and captured by value, so the rule stays valid after this
    // function has returned. For example, armor(u"LA", -1) yields a rule that calls
    // spinArmor(record, "LA", -1).
    return [code = QString::fromUtf16(code), step](DesignRecord &record) {
        return spinArmor(record, code, step);
    };
}

// The step passes through unchanged, +1 or -1 from the handlers below; what it means for the
// record is up to spinTonnage. The next three factories follow the same pattern.
DesignEditor::SpinRule tonnage(int step)
{
    return [step](DesignRecord &record) { return spinTonnage(record, step); };
}

DesignEditor::SpinRule walking(int step)
{
    return [step](DesignRecord &record) { return spinWalking(record, step); };
}

DesignEditor::SpinRule jumpJets(int step)
{
    return [step](DesignRecord &record) { return spinJumpJets(record, step); };
}

DesignEditor::SpinRule heatSinks(int step)
{
    return [step](DesignRecord &record) { return spinHeatSinks(record, step); };
}

} // namespace

// Call this once, after the form's controls are made: a second call would connect each button
// again, and one click would then run its handler twice.
void TfrmMain::setUpEditors()
{
    using Handler = void (TfrmMain::*)();
    // Every click is one gesture, undone as one step under the name given;
    // without one the step is named by what it changed ("Add Medium Laser").
    const auto wire = [this](auto *sender, auto signal, Handler handler, const QString &step) {
        // The outer lambda copies handler and step because wire's parameters are gone by the time
        // a click comes. The inner ones capture by reference, so they must be run before
        // runWithDatabase and runGesture return, not kept for later.
        connect(sender, signal, this, [this, handler, step] {
            runWithDatabase([&] { m_history->runGesture(step, [&] { (this->*handler)(); }); });
        });
    };

    struct Spin {
        TSpinButton *control;
        Handler up;
        Handler down;
    };
    // SpinButton8, SpinButton9 and SpinButton3 are the armour spins for LL, RL and CTr; only their
    // row here ties them to those handlers.
    const Spin spins[] = {
        {ui->spnMaxTonnage, &TfrmMain::spnMaxTonnageUpClick, &TfrmMain::spnMaxTonnageDownClick},
        {ui->spnWalking, &TfrmMain::spnWalkingUpClick, &TfrmMain::spnWalkingDownClick},
        {ui->spnJumpJets, &TfrmMain::spnJumpJetsUpClick, &TfrmMain::spnJumpJetsDownClick},
        // The jumping capacity is lowered by taking a jump jet away.
        {ui->spnJumping, &TfrmMain::spnJumpingUpClick, &TfrmMain::spnJumpJetsDownClick},
        {ui->spnHeatSinks, &TfrmMain::spnHeatSinksUpClick, &TfrmMain::spnHeatSinksDownClick},
        {ui->spnArmorHead, &TfrmMain::spnArmorHeadUpClick, &TfrmMain::spnArmorHeadDownClick},
        {ui->spnArmorLeftArm, &TfrmMain::spnArmorLeftArmUpClick,
         &TfrmMain::spnArmorLeftArmDownClick},
        {ui->spnArmorRightArm, &TfrmMain::spnArmorRightArmUpClick,
         &TfrmMain::spnArmorRightArmDownClick},
        {ui->SpinButton8, &TfrmMain::spnArmorLeftLegUpClick, &TfrmMain::spnArmorLeftLegDownClick},
        {ui->SpinButton9, &TfrmMain::spnArmorRightLegUpClick, &TfrmMain::spnArmorRightLegDownClick},
        {ui->spnArmorCT, &TfrmMain::spnArmorCTUpClick, &TfrmMain::spnArmorCTDownClick},
        {ui->SpinButton3, &TfrmMain::spnArmorCTrUpClick, &TfrmMain::spnArmorCTrDownClick},
        {ui->spnArmorLT, &TfrmMain::spnArmorLTUpClick, &TfrmMain::spnArmorLTDownClick},
        {ui->spnArmorLTr, &TfrmMain::spnArmorLTrUpClick, &TfrmMain::spnArmorLTrDownClick},
        {ui->spnArmorRT, &TfrmMain::spnArmorRTUpClick, &TfrmMain::spnArmorRTDownClick},
        {ui->spnArmorRTr, &TfrmMain::spnArmorRTrUpClick, &TfrmMain::spnArmorRTrDownClick},
    };
    for (const Spin &spin : spins) {
        // The stem is read once, at set-up, and fixed in the step names: a stem of "Walking" would
        // give "Walking up" and "Walking down". A stem set later would not reach the history.
        const QString stem = spin.control->accessibleStem();
        wire(spin.control, &TSpinButton::upClick, spin.up, stem + QStringLiteral(" up"));
        wire(spin.control, &TSpinButton::downClick, spin.down, stem + QStringLiteral(" down"));
    }

    // The box has written its field when its after-click handler runs.
    struct Option {
        TDBCheckBoxNew *box;
        Handler afterClick;
    };
    // These handlers are not passed through wire, so nothing here opens a gesture or checks for
    // the database around them.
    const Option options[] = {
        {ui->chkMASC, &TfrmMain::chkMASCAfterClick},
        {ui->chkTSM, &TfrmMain::chkTSMAfterClick},
        {ui->chkLeftArm, &TfrmMain::chkLeftArmAfterClick},
        {ui->chkRightArm, &TfrmMain::chkRightArmAfterClick},
        {ui->chkLeftHand, &TfrmMain::chkLeftHandAfterClick},
        {ui->chkRightHand, &TfrmMain::chkRightHandAfterClick},
    };
    // The init capture copies the member pointer out of the loop's entry, since the options table
    // is gone once this function returns.
    for (const Option &option : options)
        option.box->setAfterClick([this, handler = option.afterClick] { (this->*handler)(); });
    // These change nothing but figures. A handler makes the click write at
    // once; the change the write raises is the recalculation.
    for (TDBCheckBoxNew *box :
         {ui->DBCheckBoxNew1, ui->DBCheckBoxNew2, ui->DBCheckBoxNew3, ui->DBCheckBoxNew4})
        box->setAfterClick([] {});

    // The empty names leave the naming of the step to the history. The buttons are held as
    // QAbstractButton because that is the class that declares clicked; its checked argument is
    // dropped, as the connected lambda takes none.
    const std::tuple<QAbstractButton *, Handler, QString> buttons[] = {
        {ui->cmdMaxArmor, &TfrmMain::cmdMaxArmorClick, QStringLiteral("Max Armor")},
        {ui->cmdSuggestLoadout, &TfrmMain::cmdSuggestLoadoutClick,
         QStringLiteral("Suggest Loadout")},
        {ui->cmdAddEquipment, &TfrmMain::cmdAddEquipmentClick, {}},
        {ui->cmdRemoveEquipment, &TfrmMain::cmdRemoveEquipmentClick, {}},
    };
    for (const auto &[button, handler, step] : buttons)
        wire(button, &QAbstractButton::clicked, handler, step);

    ui->DBNavigatorSpec5->setView(ui->DBGrid2);
    setUpEditMenu();
}

void TfrmMain::setUpEditMenu()
{
    // Alt+E is the equipment search's ("S&earch for"), whose words hold no
    // letter still free; the menu takes its second letter.
    auto *menu = new QMenu(QStringLiteral("Ed&it"), this);
    menu->setObjectName(QStringLiteral("mnuEdit"));
    // insertMenu places the new menu before the action it is given, so Edit stands just ahead of
    // mnuOptions.
    ui->MainMenu->insertMenu(ui->mnuOptions->menuAction(), menu);
    struct Step {
        const char16_t *name;
        QList<QKeySequence> keys;
        const char16_t *hint;
        void (EditHistory::*run)();
    };
    // The first key sequence in a list is the primary one, which Qt shows beside the menu entry;
    // the others work as well.
    const Step steps[] = {
        {u"EditUndo",
         {QKeySequence(Qt::CTRL | Qt::Key_Z)},
         u"Take back the last change of this edit",
         &EditHistory::undo},
        {u"EditRedo",
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
         u"Make the change taken back again",
         &EditHistory::redo},
    };
    for (const Step &step : steps) {
        // The text is left empty here because showEditSteps, called at the end of this method,
        // fills it in.
        auto *action = menu->addAction(QString());
        // showEditSteps finds the actions again by these object names. A name changed here must be
        // changed there too, or findChild returns null and the lookup's result is dereferenced.
        action->setObjectName(QString::fromUtf16(step.name));
        action->setShortcuts(step.keys);
        action->setStatusTip(QString::fromUtf16(step.hint));
        // History and method pointer are copied, since the steps table does not outlive this call.
        // Undo and redo run under runGuarded without runGesture: moving through the history is not
        // itself a new step.
        connect(action, &QAction::triggered, this, [this, history = m_history, run = step.run] {
            runGuarded([history, run] { (history->*run)(); });
        });
    }
    // The button's click, so the entry runs the same gesture under the same
    // guard.
    menu->addSeparator();
    auto *suggest = menu->addAction(QStringLiteral("Suggest &Loadout..."));
    suggest->setObjectName(QStringLiteral("EditSuggestLoadout"));
    // The tip is copied from the button's hint property now, so a hint set on the button later
    // does not reach the menu.
    suggest->setStatusTip(ui->cmdSuggestLoadout->property("hint").toString());
    // QAbstractButton::click does nothing while the button is disabled, so the menu entry has no
    // effect then either.
    connect(suggest, &QAction::triggered, ui->cmdSuggestLoadout, &QPushButton::click);
    connect(m_history, &EditHistory::changed, this, &TfrmMain::showEditSteps);
    connect(&m_sqlMechs, &Dataset::stateChanged, this, &TfrmMain::showEditSteps);
    // Neither signal need have fired yet, so this first call gives the entries their texts and
    // enabled state.
    showEditSteps();
}

void TfrmMain::showEditSteps()
{
    // With a step "Max Armor" the entry reads "&Undo Max Armor"; with an empty one just "&Undo".
    // Whether it is enabled is decided by can alone, not by the text.
    const auto show = [](QAction *action, const QString &verb, const QString &step, bool can) {
        action->setText(step.isEmpty() ? verb : verb + u' ' + step);
        action->setEnabled(can);
    };
    // The actions belong to the menu, not directly to the window; findChild reaches them because
    // it searches children recursively.
    show(findChild<QAction *>(QStringLiteral("EditUndo")), QStringLiteral("&Undo"),
         m_history->undoText(), m_history->canUndo());
    show(findChild<QAction *>(QStringLiteral("EditRedo")), QStringLiteral("&Redo"),
         m_history->redoText(), m_history->canRedo());
}

void TfrmMain::spnMaxTonnageUpClick()
{
    m_editor->spin(tonnage(+1));
}
void TfrmMain::spnMaxTonnageDownClick()
{
    m_editor->spin(tonnage(-1));
}
void TfrmMain::spnWalkingUpClick()
{
    m_editor->spin(walking(+1));
}
void TfrmMain::spnWalkingDownClick()
{
    m_editor->spin(walking(-1));
}
void TfrmMain::spnJumpJetsUpClick()
{
    m_editor->spin(jumpJets(+1));
}
void TfrmMain::spnJumpJetsDownClick()
{
    m_editor->spin(jumpJets(-1));
}
// spinJumpingUp has no step to bind, so it is passed as the rule itself. The same control's down
// button is wired to spnJumpJetsDownClick.
void TfrmMain::spnJumpingUpClick()
{
    m_editor->spin(spinJumpingUp);
}
void TfrmMain::spnHeatSinksUpClick()
{
    m_editor->spin(heatSinks(+1));
}
void TfrmMain::spnHeatSinksDownClick()
{
    m_editor->spin(heatSinks(-1));
}
void TfrmMain::spnArmorHeadUpClick()
{
    m_editor->spin(armor(u"H", +1));
}
void TfrmMain::spnArmorHeadDownClick()
{
    m_editor->spin(armor(u"H", -1));
}
void TfrmMain::spnArmorLeftArmUpClick()
{
    m_editor->spin(armor(u"LA", +1));
}
void TfrmMain::spnArmorLeftArmDownClick()
{
    m_editor->spin(armor(u"LA", -1));
}
void TfrmMain::spnArmorRightArmUpClick()
{
    m_editor->spin(armor(u"RA", +1));
}
void TfrmMain::spnArmorRightArmDownClick()
{
    m_editor->spin(armor(u"RA", -1));
}
void TfrmMain::spnArmorLeftLegUpClick()
{
    m_editor->spin(armor(u"LL", +1));
}
void TfrmMain::spnArmorLeftLegDownClick()
{
    m_editor->spin(armor(u"LL", -1));
}
void TfrmMain::spnArmorRightLegUpClick()
{
    m_editor->spin(armor(u"RL", +1));
}
void TfrmMain::spnArmorRightLegDownClick()
{
    m_editor->spin(armor(u"RL", -1));
}
void TfrmMain::spnArmorCTUpClick()
{
    m_editor->spin(armor(u"CT", +1));
}
void TfrmMain::spnArmorCTDownClick()
{
    m_editor->spin(armor(u"CT", -1));
}
// The small r is part of the code: "CT" and "CTr" are different locations to spinArmor, as are
// "LT" and "LTr", "RT" and "RTr".
void TfrmMain::spnArmorCTrUpClick()
{
    m_editor->spin(armor(u"CTr", +1));
}
void TfrmMain::spnArmorCTrDownClick()
{
    m_editor->spin(armor(u"CTr", -1));
}
void TfrmMain::spnArmorLTUpClick()
{
    m_editor->spin(armor(u"LT", +1));
}
void TfrmMain::spnArmorLTDownClick()
{
    m_editor->spin(armor(u"LT", -1));
}
void TfrmMain::spnArmorLTrUpClick()
{
    m_editor->spin(armor(u"LTr", +1));
}
void TfrmMain::spnArmorLTrDownClick()
{
    m_editor->spin(armor(u"LTr", -1));
}
void TfrmMain::spnArmorRTUpClick()
{
    m_editor->spin(armor(u"RT", +1));
}
void TfrmMain::spnArmorRTDownClick()
{
    m_editor->spin(armor(u"RT", -1));
}
void TfrmMain::spnArmorRTrUpClick()
{
    m_editor->spin(armor(u"RTr", +1));
}
void TfrmMain::spnArmorRTrDownClick()
{
    m_editor->spin(armor(u"RTr", -1));
}

// No checked state is handed on, so the rule depends on the box having written its field first.
void TfrmMain::chkMASCAfterClick()
{
    m_editor->option(applyMascChoice);
}
void TfrmMain::chkTSMAfterClick()
{
    m_editor->option(applyTsmChoice);
}
void TfrmMain::chkLeftArmAfterClick()
{
    m_editor->actuator(Actuator::LeftLowerArm);
}
void TfrmMain::chkRightArmAfterClick()
{
    m_editor->actuator(Actuator::RightLowerArm);
}
void TfrmMain::chkLeftHandAfterClick()
{
    m_editor->actuator(Actuator::LeftHand);
}
void TfrmMain::chkRightHandAfterClick()
{
    m_editor->actuator(Actuator::RightHand);
}

void TfrmMain::cmdMaxArmorClick()
{
    m_editor->fillMaxArmor();
}
// Works on a copy of the design until the dialog is accepted, then changes the installed items and
// the slot table together and announces it once.
void TfrmMain::cmdSuggestLoadoutClick()
{
    // As "Max Armor" does, a browsed design refuses with the dataset's words,
    // before the dialog opens.
    if (!IsEditing())
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // The edit buffer with the items as a post would store them: the search
    // keeps what is installed now, placed where it is.
    MemoryRecord design;
    // The fields are copied before StoreWeapons writes the items into the copy; the other way
    // round, the older slot values would overwrite them.
    for (const QString &name : designFieldNames())
        design.setValue(name, m_sqlMechs.value(name));
    ::StoreWeapons(m_weapons, design);
    SuggestLoadoutDialog dialog(design, catalog(), m_weapons.locale(), this);
    // An accepted dialog may still hold no choice, and chosen() is dereferenced below, so both are
    // tested. Returning here leaves the items and slots as they were.
    if (dialog.exec() != QDialog::Accepted || !dialog.chosen())
        return;
    const QList<LoadoutItem> items = dialog.chosen()->items;
    const MessageSink report = [this](const QString &message) { showSlotMessage(message); };
    if (!dialog.keepsItems()) {
        // Rows are deleted from the last to the first so that the remaining indexes stay valid.
        // With three rows it removes 2, 1, 0; counting upwards, removing row 0 would move the
        // others down and the next step would skip one.
        for (int row = m_weapons.count() - 1; row >= 0; --row)
            ::DeleteWeaponRow(row, catalog(), m_weapons, m_criticals, report);
    }
    // The adding comes after the deleting, so that a full replacement is placed with the old items
    // already gone. Both must be finished before noteChange, whose listeners work from the result.
    addLoadoutItems(items, catalog(), m_weapons, m_criticals, report);
    // One change: the history makes it one step, the windows recalculate once.
    m_sqlMechs.noteChange(installedItemsChange());
}
void TfrmMain::cmdAddEquipmentClick()
{
    m_equipment->addEquipment();
}
void TfrmMain::cmdRemoveEquipmentClick()
{
    m_equipment->removeEquipment();
}
