// The main window's keys: the shortcuts of the record buttons and menu items,
// and the scroll area following the focus.
#include "ui/main/TfrmMain.h"

#include "ui_TfrmMain.h"

#include "ui/widgets/TDBNavigatorSpec.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QScrollArea>
#include <QToolButton>

namespace {

QString keysText(const QList<QKeySequence> &keys)
{
    QStringList texts;
    for (const QKeySequence &key : keys)
        texts.append(key.toString(QKeySequence::NativeText));
    return texts.join(QStringLiteral(", "));
}

// The button's pop-up hint names its keys; the status bar's hint stays as it was.
void showKeysInToolTip(QWidget *control, const QList<QKeySequence> &keys)
{
    const QString hint = control->property("hint").toString();
    control->setToolTip(QStringLiteral("%1 (%2)").arg(hint, keysText(keys)));
}

} // namespace

void TfrmMain::setUpShortcuts()
{
    using B = TDBNavigatorSpec::Button;
    struct NavigatorKeys {
        TDBNavigatorSpec *navigator;
        B button;
        QList<QKeySequence> keys;
    };
    const NavigatorKeys navigatorKeys[] = {
        {ui->DBNavigatorSpec2, B::First, {QKeySequence(Qt::CTRL | Qt::Key_Home)}},
        {ui->DBNavigatorSpec2, B::Prior, {QKeySequence(Qt::CTRL | Qt::Key_PageUp)}},
        {ui->DBNavigatorSpec2, B::Next, {QKeySequence(Qt::CTRL | Qt::Key_PageDown)}},
        {ui->DBNavigatorSpec2, B::Last, {QKeySequence(Qt::CTRL | Qt::Key_End)}},
        {ui->DBNavigatorSpec1, B::Insert, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {ui->DBNavigatorSpec1,
         B::Edit,
         {QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_E)}},
        {ui->DBNavigatorSpec3, B::Post, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
    };
    for (const NavigatorKeys &entry : navigatorKeys) {
        QToolButton *button = entry.navigator->button(entry.button);
        auto *action = new QAction(this);
        action->setShortcuts(entry.keys);
        addAction(action);
        showKeysInToolTip(button, entry.keys);
        // The key presses the button: its own action under its own guard, and
        // nothing while the button is disabled.
        if (entry.button != B::Insert) {
            connect(action, &QAction::triggered, button, &QToolButton::click);
            continue;
        }
        // A new design is there to be named. The cursor goes to the name
        // first, since the design list drops an untouched new design when it
        // loses the focus.
        connect(action, &QAction::triggered, this, [this, button] {
            if (!button->isEnabled())
                return;
            ui->edName->setFocus(Qt::ShortcutFocusReason);
            button->click();
            if (m_sqlMechs.state() == Dataset::State::Insert)
                ui->edName->selectAll();
        });
    }

    const QKeySequence findKey(Qt::CTRL | Qt::Key_F);
    auto *findDesign = new QAction(this);
    findDesign->setShortcut(findKey);
    addAction(findDesign);
    showKeysInToolTip(ui->edSearch, {findKey});
    connect(findDesign, &QAction::triggered, this, [this] {
        ui->edSearch->setFocus(Qt::ShortcutFocusReason);
        ui->edSearch->selectAll();
    });

    // "&Exit" closes the window, which asks about unstored changes first.
    ui->Quit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    ui->Print1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));

    // Shift+Tab round from the top of the window, or Ctrl+N to the name, may
    // put the focus on a control the scroll area keeps out of sight; the area
    // follows it. The area is found from the control, which holds while the
    // window is being taken down too.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || now->window() != this)
            return;
        for (QWidget *parent = now->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(parent)) {
                area->ensureWidgetVisible(now);
                return;
            }
        }
    });
}
