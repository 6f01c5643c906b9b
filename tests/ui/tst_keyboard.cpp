#include "model/DesignAudit.h"
#include "model/WeaponList.h"
#include "store/Dataset.h"
#include "support/WindowFixture.h"
#include "ui/compare/TfrmCompare.h"
#include "ui/crits/TfrmCrits.h"
#include "ui/details/TfrmDetail.h"
#include "ui/main/TfrmMain.h"
#include "ui/misc/TfrmAbout.h"
#include "ui/misc/TfrmSysInfo.h"
#include "ui/widgets/TDBNavigatorSpec.h"
#include "ui/widgets/TSpinButton.h"

#include "ui/main/SuggestLoadoutDialog.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>

#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

// A control as the tests name it: a record button by its navigator too
// ("DBNavigatorSpec2.nbNext"), since every navigator has an "nbNext".
QString nameOf(const QWidget *widget)
{
    if (!widget)
        return u"(nothing)"_s;
    if (qobject_cast<const TDBNavigatorSpec *>(widget->parentWidget()))
        return widget->parentWidget()->objectName() + u'.' + widget->objectName();
    return widget->objectName();
}

// A key pressed on whatever has the focus, as a person presses it.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focused();
    QVERIFY2(target, "nothing has the focus");
    QTest::keyClick(target, key, modifiers);
}

// The mnemonic letters of a window's own buttons, labels and menu titles (not those of
// the windows it owns): what Alt+letter reaches. Buttons without text are
// record buttons, which have none.
QStringList mnemonicsOf(QWidget &window, QStringList *buttonsWithout = nullptr)
{
    QStringList keys;
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (button->window() != &window || button->text().isEmpty())
            continue;
        const QKeySequence key = QKeySequence::mnemonic(button->text());
        if (!key.isEmpty())
            keys.append(key.toString());
        else if (buttonsWithout && qobject_cast<QPushButton *>(button))
            buttonsWithout->append(button->text());
    }
    // A label's letter moves the focus to its field, so it takes a letter too.
    for (QLabel *label : window.findChildren<QLabel *>()) {
        if (label->window() != &window || !label->buddy())
            continue;
        if (const QKeySequence key = QKeySequence::mnemonic(label->text()); !key.isEmpty())
            keys.append(key.toString());
    }
    for (QMenuBar *bar : window.findChildren<QMenuBar *>()) {
        for (QAction *menu : bar->actions()) {
            const QKeySequence key = QKeySequence::mnemonic(menu->text());
            if (!key.isEmpty())
                keys.append(key.toString());
            else if (buttonsWithout && !menu->isSeparator())
                buttonsWithout->append(menu->text());
        }
    }
    return keys;
}

QStringList duplicates(const QStringList &keys)
{
    QStringList twice;
    for (const QString &key : keys) {
        if (keys.count(key) > 1 && !twice.contains(key))
            twice.append(key);
    }
    return twice;
}

// Runs script once the dialog is the window in front, inside its modal call;
// closes it afterwards whatever the script did, so a failure cannot hang the
// test in the modal call.
void whenInFront(QWidget *dialog, std::function<void()> script, bool *ran)
{
    auto *poll = new QTimer(dialog);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, dialog, [=] {
        if (!dialog->isVisible() || !dialog->isActiveWindow())
            return;
        poll->stop();
        poll->deleteLater();
        script();
        *ran = true;
        if (dialog->isVisible())
            QTimer::singleShot(2000, dialog, [dialog] {
                if (auto *modal = qobject_cast<QDialog *>(dialog); modal && modal->isVisible())
                    modal->done(-1);
            });
    });
    poll->start();
}

// The control of that name in the window itself, not in a window it owns
// (the Criticals window has a "grdWeapons" too).
template <class Control> Control *controlIn(QWidget &window, const QString &name)
{
    for (Control *control : window.findChildren<Control *>(name)) {
        if (control->window() == &window)
            return control;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Prompter::Answer)

// The windows driven from the keyboard alone: the spin buttons, the order of
// Tab, the grids, the mnemonics, the shortcuts and the ways out of the
// accessory windows, on the real windows offscreen.
class tst_Keyboard : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabFollowsReadingOrder_data();
    void tabFollowsReadingOrder();
    void gridsLetTabGo_data();
    void gridsLetTabGo();
    void itemListsKeepCtrlHomeAndEnd();
    void spinKeysRunTheArrowRules_data();
    void spinKeysRunTheArrowRules();
    void arrowClickLeavesTheFocus();
    void mnemonicsAreUniquePerWindow_data();
    void mnemonicsAreUniquePerWindow();
    void mnemonicsPressTheirButtons_data();
    void mnemonicsPressTheirButtons();
    void prompterAnswersByMnemonic_data();
    void prompterAnswersByMnemonic();
    void shortcutsPressTheRecordButtons_data();
    void shortcutsPressTheRecordButtons();
    void shortcutsAreShown();
    void ctrlQAsksAboutUnstoredChanges();
    void outsideCloseActsAsOk_data();
    void outsideCloseActsAsOk();
    void buildsADesignFromTheKeyboardAlone();

private:
    TfrmMain &main() { return m_fixture->main(); }
    void start();
    void activate(QWidget &window);
    void tabTo(const QString &name, int limit = 120);
    QWidget &openWindow(const QString &which, std::unique_ptr<QDialog> &own);
    void placeEveryItem(TfrmCrits &crits);

    std::unique_ptr<WindowFixture> m_fixture;
};

void tst_Keyboard::init()
{
    m_fixture = std::make_unique<WindowFixture>();
}

void tst_Keyboard::cleanup()
{
    m_fixture.reset();
}

void tst_Keyboard::start()
{
    m_fixture->start();
    activate(main());
}

void tst_Keyboard::activate(QWidget &window)
{
    // A window counts as active while a window it owns has the focus, so the
    // wait is for the window itself.
    window.activateWindow();
    QTRY_VERIFY(window.isActiveWindow());
}

void tst_Keyboard::tabTo(const QString &name, int limit)
{
    for (int presses = 0; presses < limit && nameOf(focused()) != name; ++presses)
        press(Qt::Key_Tab);
    QCOMPARE(nameOf(focused()), name);
}

QWidget &tst_Keyboard::openWindow(const QString &which, std::unique_ptr<QDialog> &own)
{
    // The accessory windows, shown without their modal call so the test keeps
    // the event loop; the ones the main window keeps are only borrowed.
    if (which == u"main")
        return main();
    QDialog *window = nullptr;
    if (which == u"Details")
        window = &m_fixture->detail();
    else if (which == u"Criticals")
        window = &m_fixture->crits();
    else if (which == u"Compare")
        window = main().compareDesigns({*main().sqlMechs().keyAt(0), *main().sqlMechs().keyAt(1)});
    else if (which == u"About")
        window = (own = std::make_unique<TfrmAbout>(&main())).get();
    else if (which == u"Suggest Loadout")
        window = (own = std::make_unique<SuggestLoadoutDialog>(main().sqlMechs(), main().catalog(),
                                                               QLocale(), &main()))
                     .get();
    else
        window = (own = std::make_unique<TfrmSysInfo>(&main())).get();
    window->show();
    activate(*window);
    return *window;
}

// Tab visits every control in reading order, and Shift+Tab the same controls
// backwards: a control left out, a grid that keeps Tab to itself or a stop
// that does nothing shows as a difference in the list.
void tst_Keyboard::tabFollowsReadingOrder_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order");

    // The first design is browsed: the buttons that have nothing to do
    // (going back from the first row, storing) are disabled and passed by.
    QTest::newRow("main")
        << u"main"_s
        << QStringList{u"DBNavigatorSpec2.nbNext"_s, u"DBNavigatorSpec2.nbJumpForward"_s,
                       u"DBNavigatorSpec2.nbLast"_s, u"DBNavigatorSpec4.nbSetBookmark"_s,
                       u"DBNavigatorSpec1.nbInsert"_s, u"DBNavigatorSpec1.nbDelete"_s,
                       u"DBNavigatorSpec1.nbEdit"_s, u"cmdSearch"_s, u"edSearch"_s, u"DBGrid1"_s,
                       u"edName"_s, u"selEra"_s, u"edIcon"_s, u"edDescription1"_s,
                       u"edDescription2"_s, u"chkTSM"_s, u"chkMASC"_s,
                       // The small groups on the left, two to a row.
                       u"spnMaxTonnage"_s, u"DBCheckBoxNew1"_s, u"spnHeatSinks"_s,
                       u"DBCheckBoxNew3"_s, u"DBCheckBoxNew2"_s, u"spnJumpJets"_s, u"spnWalking"_s,
                       u"spnJumping"_s, u"chkLeftArm"_s, u"chkRightArm"_s, u"chkLeftHand"_s,
                       u"chkRightHand"_s, u"cmdShowDetails"_s,
                       // The armour, front then rear, row by row.
                       u"spnArmorHead"_s, u"spnArmorCT"_s, u"SpinButton3"_s, u"spnArmorLT"_s,
                       u"spnArmorLTr"_s, u"spnArmorRT"_s, u"spnArmorRTr"_s, u"spnArmorLeftArm"_s,
                       u"spnArmorRightArm"_s, u"SpinButton8"_s, u"SpinButton9"_s,
                       u"DBCheckBoxNew4"_s, u"cmdMaxArmor"_s, u"cmdSuggestLoadout"_s,
                       u"grdWeapons"_s, u"DBNavigatorSpec5.nbNext"_s, u"DBNavigatorSpec5.nbLast"_s,
                       u"DBNavigatorSpec5.nbSetBookmark"_s, u"cmdSearchEquipment"_s,
                       u"edSearchEquipment"_s, u"DBGrid2"_s, u"cmdAddEquipment"_s,
                       u"cmdRemoveEquipment"_s, u"cmdAllocateCrits"_s};
    // "Has Turret" waits for a four-legged design; the modifiers go down the
    // left column, then the right.
    QTest::newRow("Details") << u"Details"_s
                             << QStringList{u"chkQuad"_s,         u"chkCanTwist"_s,
                                            u"chkCanPunch"_s,     u"chkCanKick"_s,
                                            u"chkCanEject"_s,     u"edModPilotEject"_s,
                                            u"edModRoughFall"_s,  u"edModDetect"_s,
                                            u"edModDamagePhys"_s, u"edModDamageRamming"_s,
                                            u"edModToHit"_s,      u"edModToHitAir"_s,
                                            u"edModToHitPhys"_s,  u"edModHeat"_s,
                                            u"edModRepairCost"_s, u"cmdOK"_s};
    // "Place in" is enabled while the design is edited, which this window
    // is opened on.
    QTest::newRow("Criticals") << u"Criticals"_s
                               << QStringList{u"grdWeapons"_s, u"cmdAllocate"_s, u"selLocation"_s,
                                              u"cmdOK"_s};
    QTest::newRow("About") << u"About"_s << QStringList{u"ColorButton1"_s};
    QTest::newRow("System info") << u"System info"_s << QStringList{u"StringGrid1"_s, u"BitBtn1"_s};
    // Before a search: the ranges wait for their objective, the heat for its
    // box, Cancel for a search and Apply for a loadout.
    QTest::newRow("Suggest Loadout")
        << u"Suggest Loadout"_s
        << QStringList{u"selGoal"_s,      u"chkMaxHeat"_s,   u"spnReserve"_s,
                       u"spnTimeLimit"_s, u"chkKeepItems"_s, u"cmdSearchLoadouts"_s,
                       u"lstLoadouts"_s,  u"cmdClose"_s};
}

void tst_Keyboard::tabFollowsReadingOrder()
{
    QFETCH(QString, window);
    QFETCH(QStringList, order);

    start();
    if (window == u"Criticals")
        m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    std::unique_ptr<QDialog> own;
    QWidget &shown = openWindow(window, own);
    QWidget *first = controlIn<QWidget>(shown, order.first().section(u'.', -1));
    if (order.first().contains(u'.'))
        first = controlIn<QWidget>(main(), order.first().section(u'.', 0, 0))
                    ->findChild<QWidget *>(order.first().section(u'.', 1));
    QVERIFY(first);
    first->setFocus(Qt::TabFocusReason);

    // A stop in the main window's scroll area is scrolled into sight, however
    // the focus came there.
    auto *area = main().findChild<QScrollArea *>(u"ScrollBox1"_s);
    const auto inSight = [area](const QWidget *now) {
        if (!now || !area->widget()->isAncestorOf(now))
            return true;
        const QRect place(now->mapTo(area->viewport(), QPoint(0, 0)), now->size());
        return area->viewport()->rect().intersects(place);
    };
    // Backwards first: from the top of the window Shift+Tab goes round to the
    // foot of the scroll area.
    QStringList backward;
    for (int stop = 0; stop <= order.size(); ++stop) {
        if (stop > 0)
            press(Qt::Key_Tab, Qt::ShiftModifier);
        backward.prepend(nameOf(focused()));
        QVERIFY2(inSight(focused()), qPrintable(backward.first()));
    }
    QCOMPARE(backward, order + QStringList{order.first()});

    QStringList forward;
    for (int stop = 0; stop <= order.size(); ++stop) {
        if (stop > 0)
            press(Qt::Key_Tab);
        forward.append(nameOf(focused()));
        QVERIFY2(inSight(focused()), qPrintable(forward.last()));
    }
    QCOMPARE(forward, order + QStringList{order.first()});
}

// In a grid the arrow keys move between cells; Tab and Shift+Tab, with or
// without Ctrl, move on to the neighbouring controls.
void tst_Keyboard::gridsLetTabGo_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    const struct {
        const char16_t *window;
        const char16_t *grid;
    } grids[] = {
        {u"main", u"DBGrid1"},
        {u"main", u"DBGrid2"},
        {u"main", u"grdWeapons"},
        {u"Criticals", u"grdWeapons"},
        {u"System info", u"StringGrid1"},
    };
    for (const auto &[window, grid] : grids) {
        const QString name = QString::fromUtf16(window) + u' ' + QString::fromUtf16(grid);
        QTest::addRow("%s, Tab", qPrintable(name))
            << QString::fromUtf16(window) << QString::fromUtf16(grid)
            << Qt::KeyboardModifiers(Qt::NoModifier);
        QTest::addRow("%s, Ctrl+Tab", qPrintable(name))
            << QString::fromUtf16(window) << QString::fromUtf16(grid)
            << Qt::KeyboardModifiers(Qt::ControlModifier);
    }
}

void tst_Keyboard::gridsLetTabGo()
{
    QFETCH(QString, window);
    QFETCH(QString, grid);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    start();
    std::unique_ptr<QDialog> own;
    auto *view = controlIn<QTableView>(openWindow(window, own), grid);
    QVERIFY(view);
    QVERIFY2(view->model()->rowCount() > 1 && view->model()->columnCount() > 1,
             "the grid needs cells to move between");
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(view->model()->index(0, 0));

    press(Qt::Key_Right);
    QCOMPARE(view->currentIndex().column(), 1);
    press(Qt::Key_Down);
    QCOMPARE(view->currentIndex().row(), 1);
    QCOMPARE(focused(), view);

    // Out forwards and back, out backwards and back.
    press(Qt::Key_Tab, modifiers);
    QVERIFY2(focused() != view, qPrintable(nameOf(focused())));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focused(), view);
    press(Qt::Key_Tab, modifiers | Qt::ShiftModifier);
    QVERIFY2(focused() != view, qPrintable(nameOf(focused())));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), view);
    // Leaving and coming back moved no cell.
    QCOMPARE(view->currentIndex().row(), 1);
}

// The equipment list keeps Ctrl+End and Ctrl+Home: there they would
// otherwise move to another design, and store the one being edited.
void tst_Keyboard::itemListsKeepCtrlHomeAndEnd()
{
    start();
    Dataset &designs = main().sqlMechs();
    auto *list = main().findChild<QTableView *>(u"DBGrid2"_s);
    list->setFocus(Qt::TabFocusReason);
    press(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(list->currentIndex().row(), list->model()->rowCount() - 1);
    QCOMPARE(designs.currentRow(), 0);
    press(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(list->currentIndex().row(), 0);

    // In the design list the keys are the window's: the designs' first and last.
    main().findChild<QTableView *>(u"DBGrid1"_s)->setFocus(Qt::TabFocusReason);
    press(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(designs.currentRow(), designs.rowCount() - 1);
    press(Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(designs.currentRow(), 0);
}

// Up and Down on a spin button run its arrows' rules, with the arrows'
// messages, one step per press, a held key's repeats included.
void tst_Keyboard::spinKeysRunTheArrowRules_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("repeated");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("change");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("tonnage up") << u"spnMaxTonnage"_s << Qt::Key_Up << false << u"MaxTonnage"_s << 5
                                << QStringList();
    QTest::newRow("heat sinks down, held")
        << u"spnHeatSinks"_s << Qt::Key_Down << true << u"HS"_s << -1 << QStringList();
    QTest::newRow("walking down") << u"spnWalking"_s << Qt::Key_Down << false << u"Walking"_s << -1
                                  << QStringList();
    // A new design's head armour stands at its cap.
    QTest::newRow("head at its cap") << u"spnArmorHead"_s << Qt::Key_Up << false << u"ArmorH"_s << 0
                                     << QStringList{u"Maximum Head Armor is 9 points!"_s};
    QTest::newRow("left arm down, held")
        << u"spnArmorLeftArm"_s << Qt::Key_Down << true << u"ArmorLA"_s << -1 << QStringList();
}

void tst_Keyboard::spinKeysRunTheArrowRules()
{
    QFETCH(QString, control);
    QFETCH(Qt::Key, key);
    QFETCH(bool, repeated);
    QFETCH(QString, field);
    QFETCH(int, change);
    QFETCH(QStringList, messages);

    start();
    main().findChild<QAction *>(u"OptionManyMessages"_s)->setChecked(true);
    m_fixture->clickNav("DBNavigatorSpec1", "nbInsert");
    Dataset &design = main().sqlMechs();
    const int before = design.integer(field);

    main().findChild<TSpinButton *>(control)->setFocus(Qt::TabFocusReason);
    if (repeated) {
        // A held key: the first press, then the repeats the keyboard sends.
        for (bool autoRepeat : {false, true, true}) {
            QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
            QApplication::sendEvent(focused(), &event);
        }
        QCOMPARE(design.integer(field), before + 3 * change);
    } else {
        press(key);
        QCOMPARE(design.integer(field), before + change);
    }
    QCOMPARE(m_fixture->prompter().texts(), messages);
    QCOMPARE(nameOf(focused()), control);
}

// A click on an arrow steps the value and leaves the cursor in the editor
// being typed in: neither the control nor the scroll area around it takes it.
void tst_Keyboard::arrowClickLeavesTheFocus()
{
    start();
    m_fixture->clickNav("DBNavigatorSpec1", "nbInsert");
    auto *name = main().findChild<QLineEdit *>(u"edName"_s);
    name->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(main().findChild<TSpinButton *>(u"spnHeatSinks"_s)->upButton(),
                      Qt::LeftButton);
    QCOMPARE(main().sqlMechs().integer(u"HS"_s), 17);
    QCOMPARE(focused(), name);
}

// Alt and a letter reach one control in each window: every text button and
// menu has its letter, and no two share one.
void tst_Keyboard::mnemonicsAreUniquePerWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("main") << u"main"_s
                          << QStringList{u"Alt+1"_s, u"Alt+2"_s, u"Alt+3"_s, u"Alt+4"_s, u"Alt+A"_s,
                                         u"Alt+B"_s, u"Alt+C"_s, u"Alt+D"_s, u"Alt+E"_s, u"Alt+F"_s,
                                         u"Alt+G"_s, u"Alt+H"_s, u"Alt+I"_s, u"Alt+J"_s, u"Alt+K"_s,
                                         u"Alt+L"_s, u"Alt+M"_s, u"Alt+N"_s, u"Alt+O"_s, u"Alt+P"_s,
                                         u"Alt+Q"_s, u"Alt+R"_s, u"Alt+S"_s, u"Alt+T"_s, u"Alt+U"_s,
                                         u"Alt+W"_s, u"Alt+X"_s, u"Alt+Y"_s};
    QTest::newRow("Details") << u"Details"_s << QStringList{u"Alt+O"_s};
    QTest::newRow("Criticals") << u"Criticals"_s << QStringList{u"Alt+O"_s, u"Alt+P"_s};
    QTest::newRow("Compare") << u"Compare"_s << QStringList{u"Alt+C"_s, u"Alt+P"_s, u"Alt+R"_s};
    QTest::newRow("About") << u"About"_s << QStringList{u"Alt+O"_s};
    QTest::newRow("System info") << u"System info"_s << QStringList{u"Alt+D"_s};
    QTest::newRow("Suggest Loadout")
        << u"Suggest Loadout"_s
        << QStringList{u"Alt+A"_s, u"Alt+C"_s, u"Alt+D"_s, u"Alt+F"_s, u"Alt+H"_s, u"Alt+K"_s,
                       u"Alt+L"_s, u"Alt+N"_s, u"Alt+O"_s, u"Alt+R"_s, u"Alt+S"_s, u"Alt+T"_s};
}

void tst_Keyboard::mnemonicsAreUniquePerWindow()
{
    QFETCH(QString, window);
    QFETCH(QStringList, keys);

    start();
    std::unique_ptr<QDialog> own;
    QStringList without;
    QStringList found = mnemonicsOf(openWindow(window, own), &without);
    QCOMPARE(without, QStringList());
    QCOMPARE(duplicates(found), QStringList());
    found.sort();
    QCOMPARE(found, keys);

    // Inside each menu of the main window as well.
    if (window == u"main") {
        for (QMenu *menu : main().findChildren<QMenu *>()) {
            QStringList items;
            for (const QAction *item : menu->actions())
                items.append(QKeySequence::mnemonic(item->text()).toString());
            items.removeAll(QString());
            QVERIFY2(duplicates(items).isEmpty(), qPrintable(menu->title()));
        }
    }
}

// Each letter of the main window presses its own button or opens its menu.
void tst_Keyboard::mnemonicsPressTheirButtons_data()
{
    QTest::addColumn<Qt::Key>("letter");
    QTest::addColumn<QString>("result");

    QTest::newRow("Alt+A") << Qt::Key_A << u"added"_s;
    QTest::newRow("Alt+R") << Qt::Key_R << u"removed"_s;
    QTest::newRow("Alt+M") << Qt::Key_M << u"armour"_s;
    QTest::newRow("Alt+E") << Qt::Key_E << u"equipment search"_s;
    QTest::newRow("Alt+S") << Qt::Key_S << u"design search"_s;
    QTest::newRow("Alt+D") << Qt::Key_D << u"frmDetail"_s;
    QTest::newRow("Alt+C") << Qt::Key_C << u"frmCrits"_s;
    QTest::newRow("Alt+F") << Qt::Key_F << u"mnuFiles"_s;
    QTest::newRow("Alt+I") << Qt::Key_I << u"mnuEdit"_s;
    QTest::newRow("Alt+O") << Qt::Key_O << u"mnuOptions"_s;
    QTest::newRow("Alt+H") << Qt::Key_H << u"mnuHelp"_s;
}

void tst_Keyboard::mnemonicsPressTheirButtons()
{
    QFETCH(Qt::Key, letter);
    QFETCH(QString, result);

    m_fixture->addDesign(u"Lettered"_s,
                         u"MaxTonnage=20 Walking=4 Engine=80 HS=10 InternalH=3 InternalCT=6 "
                         u"InternalT=5 InternalA=3 InternalL=4 Weapon1Pos=2"_s,
                         u"Weapon1=LSR-M"_s);
    start();
    m_fixture->showDesign(u"Lettered"_s);
    m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    Dataset &design = main().sqlMechs();
    auto *name = main().findChild<QLineEdit *>(u"edName"_s);
    name->setFocus(Qt::TabFocusReason);
    // A search that runs leaves its box trimmed: the blanks show it ran.
    auto *designSearch = main().findChild<QLineEdit *>(u"edSearch"_s);
    auto *equipmentSearch = main().findChild<QLineEdit *>(u"edSearchEquipment"_s);
    designSearch->setText(u" Lettered "_s);
    equipmentSearch->setText(u" Laser "_s);
    const int items = main().weapons().count();
    if (result == u"removed")
        controlIn<QTableView>(main(), u"grdWeapons"_s)->selectRow(0);

    QString shown;
    bool closed = false;
    for (QDialog *window : {static_cast<QDialog *>(&m_fixture->detail()),
                            static_cast<QDialog *>(&m_fixture->crits())})
        whenInFront(
            window,
            [&shown, window] {
                shown = window->objectName();
                window->accept();
            },
            &closed);
    press(letter, Qt::AltModifier);

    if (result == u"added") {
        QTRY_COMPARE(main().weapons().count(), items + 1);
    } else if (result == u"removed") {
        QTRY_COMPARE(main().weapons().count(), items - 1);
    } else if (result == u"armour") {
        QTRY_COMPARE(design.integer(u"ArmorH"_s), 9);
    } else if (result == u"equipment search") {
        QTRY_COMPARE(equipmentSearch->text(), u"Laser"_s);
    } else if (result == u"design search") {
        // The edit changed nothing, so the search asks nothing.
        QTRY_COMPARE(designSearch->text(), u"Lettered"_s);
    } else if (result.startsWith(u"frm")) {
        QTRY_VERIFY(closed);
        QCOMPARE(shown, result);
    } else {
        auto *menu = main().findChild<QMenu *>(result);
        QTRY_VERIFY(menu->isVisible());
        menu->close();
    }
    QCOMPARE(m_fixture->prompter().texts(), QStringList());
}

// The message boxes of unstored and conflicting changes answer from the
// keyboard: Alt and the letter of an answer gives that answer.
void tst_Keyboard::prompterAnswersByMnemonic_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<Qt::Key>("letter");
    QTest::addColumn<Prompter::Answer>("answer");

    using A = Prompter::Answer;
    QTest::newRow("unstored, store") << u"storeOrDiscard"_s << Qt::Key_S << A::Store;
    QTest::newRow("unstored, discard") << u"storeOrDiscard"_s << Qt::Key_D << A::Discard;
    QTest::newRow("unstored, cancel") << u"storeOrDiscard"_s << Qt::Key_C << A::Cancel;
    QTest::newRow("changed, overwrite") << u"changedElsewhere"_s << Qt::Key_O << A::Overwrite;
    QTest::newRow("changed, reload") << u"changedElsewhere"_s << Qt::Key_R << A::Reload;
    QTest::newRow("deleted, store as new") << u"deletedElsewhere"_s << Qt::Key_N << A::StoreAsNew;
    QTest::newRow("deleted, discard") << u"deletedElsewhere"_s << Qt::Key_D << A::Discard;
    QTest::newRow("import, replace") << u"importConflict"_s << Qt::Key_R << A::Replace;
    QTest::newRow("import, keep both") << u"importConflict"_s << Qt::Key_K << A::KeepBoth;
    QTest::newRow("import, skip") << u"importConflict"_s << Qt::Key_S << A::Skip;
    QTest::newRow("import, cancel") << u"importConflict"_s << Qt::Key_C << A::Cancel;
}

void tst_Keyboard::prompterAnswersByMnemonic()
{
    QFETCH(QString, question);
    QFETCH(Qt::Key, letter);
    QFETCH(Prompter::Answer, answer);

    QWidget parent;
    parent.show();
    MessageBoxPrompter prompter(&parent);
    QStringList keys;
    QStringList without;
    QTimer::singleShot(0, &parent, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        keys = mnemonicsOf(*box, &without);
        if (QTest::qWaitForWindowActive(box))
            QTest::keyClick(box, letter, Qt::AltModifier);
        if (!QTest::qWaitFor([box] { return !box->isVisible(); }, 2000))
            box->done(-1);
    });
    Prompter::Answer given = Prompter::Answer::Ok;
    bool forAll = false;
    if (question == u"storeOrDiscard")
        given = prompter.storeOrDiscard(u"Zentrovarer"_s, u"Store them?"_s);
    else if (question == u"changedElsewhere")
        given = prompter.changedElsewhere(u"Zentrovarer"_s, u"Changed meanwhile."_s);
    else if (question == u"deletedElsewhere")
        given = prompter.deletedElsewhere(u"Zentrovarer"_s, u"Deleted meanwhile."_s);
    else
        given = prompter.importConflict(u"Zentrovarer"_s, u"Already there."_s, forAll);
    QCOMPARE(given, answer);
    QCOMPARE(without, QStringList());
    QCOMPARE(duplicates(keys), QStringList());
}

// Each shortcut presses its record button: the same action, under the same
// guard, and nothing while the button is disabled.
void tst_Keyboard::shortcutsPressTheRecordButtons_data()
{
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<Dataset::State>("state");

    using S = Dataset::State;
    const int last = -1;
    QTest::newRow("Ctrl+PgDown") << QKeySequence(Qt::CTRL | Qt::Key_PageDown) << 0 << false << 1
                                 << S::Browse;
    QTest::newRow("Ctrl+PgUp") << QKeySequence(Qt::CTRL | Qt::Key_PageUp) << 2 << false << 1
                               << S::Browse;
    QTest::newRow("Ctrl+End") << QKeySequence(Qt::CTRL | Qt::Key_End) << 0 << false << last
                              << S::Browse;
    QTest::newRow("Ctrl+Home") << QKeySequence(Qt::CTRL | Qt::Key_Home) << 3 << false << 0
                               << S::Browse;
    // Moving on stores the edit first, as the button does.
    QTest::newRow("Ctrl+PgDown, editing")
        << QKeySequence(Qt::CTRL | Qt::Key_PageDown) << 0 << true << 1 << S::Browse;
    QTest::newRow("F2") << QKeySequence(Qt::Key_F2) << 1 << false << 1 << S::Edit;
    QTest::newRow("Ctrl+E") << QKeySequence(Qt::CTRL | Qt::Key_E) << 1 << false << 1 << S::Edit;
    QTest::newRow("Ctrl+S") << QKeySequence(Qt::CTRL | Qt::Key_S) << 1 << true << 1 << S::Browse;
    QTest::newRow("Ctrl+N") << QKeySequence(Qt::CTRL | Qt::Key_N) << 0 << false << last
                            << S::Insert;
    // Disabled buttons: nothing to store while browsing, no second edit.
    QTest::newRow("Ctrl+S, browsing")
        << QKeySequence(Qt::CTRL | Qt::Key_S) << 1 << false << 1 << S::Browse;
    QTest::newRow("F2, editing") << QKeySequence(Qt::Key_F2) << 1 << true << 1 << S::Edit;
}

void tst_Keyboard::shortcutsPressTheRecordButtons()
{
    QFETCH(QKeySequence, key);
    QFETCH(int, fromRow);
    QFETCH(bool, editing);
    QFETCH(int, toRow);
    QFETCH(Dataset::State, state);

    start();
    Dataset &designs = main().sqlMechs();
    designs.moveTo(fromRow);
    const QString name = designs.text(u"Name"_s);
    if (editing) {
        m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
        designs.setText(u"Description2"_s, u"Changed by the keyboard"_s);
    }
    // From the design list, where none of these keys is a key of the list's.
    main().findChild<QTableView *>(u"DBGrid1"_s)->setFocus(Qt::TabFocusReason);
    press(Qt::Key(key[0].key()), key[0].keyboardModifiers());

    QCOMPARE(designs.state(), state);
    QCOMPARE(designs.currentRow(), toRow == -1 ? designs.rowCount() - 1 : toRow);
    QCOMPARE(m_fixture->prompter().texts(), QStringList());
    if (editing && state == Dataset::State::Browse)
        QCOMPARE(m_fixture->stored(name, u"Description2"_s), u"Changed by the keyboard"_s);
    if (state == Dataset::State::Insert) {
        // A new design is there to be named: the cursor is in its name, all
        // of which the first letter typed replaces.
        auto *edit = main().findChild<QLineEdit *>(u"edName"_s);
        QCOMPARE(focused(), edit);
        QCOMPARE(edit->selectedText(), edit->text());
    }
}

// A shortcut without a menu item names itself in its button's pop-up hint;
// the status bar's hint stays as it was. Ctrl+F puts the cursor in the design
// search.
void tst_Keyboard::shortcutsAreShown()
{
    start();
    const struct {
        const char *navigator;
        const char *button;
        const char16_t *toolTip;
    } buttons[] = {
        {"DBNavigatorSpec2", "nbFirst", u"Beggining of file (Ctrl+Home)"},
        {"DBNavigatorSpec2", "nbPrior", u"Previous record (Ctrl+PgUp)"},
        {"DBNavigatorSpec2", "nbNext", u"Next record (Ctrl+PgDown)"},
        {"DBNavigatorSpec2", "nbLast", u"End of file (Ctrl+End)"},
        {"DBNavigatorSpec1", "nbInsert", u"New record (Ctrl+N)"},
        {"DBNavigatorSpec1", "nbEdit", u"Edit record (F2, Ctrl+E)"},
        {"DBNavigatorSpec3", "nbPost", u"Post changes (Ctrl+S)"},
    };
    for (const auto &[navigator, name, toolTip] : buttons) {
        auto *button = main()
                           .findChild<QWidget *>(QString::fromLatin1(navigator))
                           ->findChild<QToolButton *>(QString::fromLatin1(name));
        QCOMPARE(button->toolTip(), QString::fromUtf16(toolTip));
        QCOMPARE(button->property("hint").toString() + u' ',
                 QString::fromUtf16(toolTip).section(u'(', 0, 0));
    }
    QCOMPARE(main().findChild<QAction *>(u"Quit1"_s)->shortcut(),
             QKeySequence(Qt::CTRL | Qt::Key_Q));
    auto *search = main().findChild<QLineEdit *>(u"edSearch"_s);
    QVERIFY2(search->toolTip().endsWith(u"(Ctrl+F)"_s), qPrintable(search->toolTip()));

    main().findChild<QTableView *>(u"DBGrid1"_s)->setFocus(Qt::TabFocusReason);
    search->setText(u"Har"_s);
    press(Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(focused(), search);
    QCOMPARE(search->selectedText(), u"Har"_s);
}

// Ctrl+Q is "&Exit": it closes the window, which asks about unstored changes.
void tst_Keyboard::ctrlQAsksAboutUnstoredChanges()
{
    start();
    m_fixture->clickNav("DBNavigatorSpec1", "nbEdit");
    main().sqlMechs().setText(u"Description2"_s, u"Unstored"_s);
    main().findChild<QTableView *>(u"DBGrid1"_s)->setFocus(Qt::TabFocusReason);

    m_fixture->prompter().script(Prompter::Answer::Cancel);
    press(Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(m_fixture->prompter().asked().size(), 1);
    QCOMPARE(m_fixture->prompter().asked().first().kind, u"storeOrDiscard"_s);
    QVERIFY(main().isVisible());
    QCOMPARE(main().sqlMechs().state(), Dataset::State::Edit);

    m_fixture->prompter().script(Prompter::Answer::Discard);
    press(Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!main().isVisible());
}

// Escape leaves the accessory windows open; the window manager's close
// button and Alt+F4 (a close event) close them as "OK" does.
void tst_Keyboard::outsideCloseActsAsOk_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("About") << u"About"_s;
    QTest::newRow("Details") << u"Details"_s;
    QTest::newRow("Criticals") << u"Criticals"_s;
}

void tst_Keyboard::outsideCloseActsAsOk()
{
    QFETCH(QString, window);

    start();
    std::unique_ptr<QDialog> own;
    QDialog *dialog = nullptr;
    if (window == u"About")
        dialog = (own = std::make_unique<TfrmAbout>(&main())).get();
    else if (window == u"Details")
        dialog = &m_fixture->detail();
    else
        dialog = &m_fixture->crits();

    bool stayedOnEscape = false;
    bool closeAccepted = false;
    bool ran = false;
    whenInFront(
        dialog,
        [&] {
            QTest::keyClick(dialog, Qt::Key_Escape);
            QCoreApplication::processEvents();
            stayedOnEscape = dialog->isVisible();
            closeAccepted = dialog->close();
        },
        &ran);
    const int result = dialog->exec();
    QVERIFY(ran);
    QVERIFY(stayedOnEscape);
    QVERIFY(closeAccepted);
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
}

void tst_Keyboard::placeEveryItem(TfrmCrits &crits)
{
    auto *grid = crits.findChild<QTableView *>(u"grdWeapons"_s);
    tabTo(u"grdWeapons"_s, 10);
    press(Qt::Key_Home, Qt::ControlModifier);
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        if (row > 0)
            press(Qt::Key_Down);
        QCOMPARE(grid->currentIndex().row(), row);
        // "Place in" takes the first location the box offers.
        press(Qt::Key_Tab);
        QCOMPARE(nameOf(focused()), u"cmdAllocate"_s);
        press(Qt::Key_Space);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focused(), grid);
    }
    press(Qt::Key_O, Qt::AltModifier);
    QTRY_VERIFY(!crits.isVisible());
}

// A valid design from "New record" to stored, with nothing but keys pressed
// on whatever has the focus: no mouse, no call into the windows.
void tst_Keyboard::buildsADesignFromTheKeyboardAlone()
{
    start();
    Dataset &design = main().sqlMechs();
    const QString name = u"Keyboard Kestrel"_s;

    press(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(design.state(), Dataset::State::Insert);
    QTest::keyClicks(focused(), name);
    QCOMPARE(design.text(u"Name"_s), name);

    // 75 tons up to 80, then down to 55; the structure follows each step.
    tabTo(u"spnMaxTonnage"_s);
    press(Qt::Key_Up);
    QCOMPARE(design.integer(u"MaxTonnage"_s), 80);
    for (int step = 0; step < 5; ++step)
        press(Qt::Key_Down);
    QCOMPARE(design.integer(u"MaxTonnage"_s), 55);
    QCOMPARE(design.integer(u"InternalCT"_s), 18);
    // Six heat sinks above the reactor's ten are more than this design needs.
    tabTo(u"spnHeatSinks"_s);
    for (int step = 0; step < 6; ++step)
        press(Qt::Key_Down);
    QCOMPARE(design.integer(u"HS"_s), 10);
    tabTo(u"spnWalking"_s);
    press(Qt::Key_Up);
    QCOMPARE(design.integer(u"Walking"_s), 5);
    QCOMPARE(design.integer(u"Engine"_s), 275);

    // Four weapons and the ammunition of the two that need it, each found
    // with the arrow keys and added with "Add".
    tabTo(u"DBGrid2"_s);
    auto *list = main().findChild<QTableView *>(u"DBGrid2"_s);
    const QStringList items{u"Laser M"_s,    u"Laser M"_s,           u"Missile Rack 5"_s,
                            u"Dart Pod 6"_s, u"Ammo Missile Rack"_s, u"Ammo Dart Pod"_s};
    for (const QString &item : items) {
        QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                     item, 1, Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(item));
        while (list->currentIndex().row() < found.first().row())
            press(Qt::Key_Down);
        while (list->currentIndex().row() > found.first().row())
            press(Qt::Key_Up);
        press(Qt::Key_Tab);
        QCOMPARE(nameOf(focused()), u"cmdAddEquipment"_s);
        press(Qt::Key_Space);
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(focused(), list);
    }
    QCOMPARE(main().weapons().count(), items.size());

    // "Allocate Criticals" by its letter; every item is placed in the window.
    TfrmCrits &crits = m_fixture->crits();
    bool placed = false;
    whenInFront(
        &crits, [&] { placeEveryItem(crits); }, &placed);
    press(Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(placed);
    QTRY_VERIFY(!crits.isVisible());
    // A window manager hands the focus back to the main window when the
    // modal window goes; the offscreen platform has none to do it.
    activate(main());
    QCOMPARE(focused(), list);
    for (int row = 0; row < main().weapons().count(); ++row)
        QVERIFY2(!main().weapons().cell(row, WeaponList::Pos).startsWith(u'_'),
                 qPrintable(main().weapons().cell(row, WeaponList::Name)));

    press(Qt::Key_M, Qt::AltModifier);
    QTRY_COMPARE(design.integer(u"ArmorH"_s), 9);

    press(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(design.state(), Dataset::State::Browse);
    QCOMPARE(m_fixture->prompter().texts(), QStringList());

    // The stored row is the design the keys built, and it breaks no rule.
    QCOMPARE(m_fixture->stored(name, u"MaxTonnage"_s), u"55"_s);
    QCOMPARE(m_fixture->stored(name, u"Walking"_s), u"5"_s);
    QCOMPARE(m_fixture->stored(name, u"Engine"_s), u"275"_s);
    QCOMPARE(m_fixture->stored(name, u"ArmorH"_s), u"9"_s);
    const QStringList codes{u"LSR-M"_s, u"LSR-M"_s, u"MR-5"_s, u"DP-6"_s, u"A-MR"_s, u"A-DP"_s};
    for (int n = 1; n <= codes.size(); ++n) {
        QCOMPARE(m_fixture->stored(name, u"Weapon%1"_s.arg(n)), codes[n - 1]);
        QVERIFY(m_fixture->stored(name, u"Weapon%1Pos"_s.arg(n)).toInt() >= 1);
    }
    QCOMPARE(m_fixture->stored(name, u"Weapon7"_s), QString());
    QCOMPARE(design.text(u"Name"_s), name);
    const QList<Finding> findings = auditDesign(design, main().catalog());
    QStringList reasons;
    for (const Finding &finding : findings)
        reasons.append(finding.reason);
    QCOMPARE(reasons, QStringList());
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
