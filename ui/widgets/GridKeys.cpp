/*
 * Adjusts how an item view treats Tab and, on request, Ctrl+Home and Ctrl+End. The view's own Tab
 * navigation is switched off, and a filter owned by the view handles the combinations with Ctrl.
 */
#include "ui/widgets/GridKeys.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>

namespace {

class GridKeyFilter : public QObject {
public:
    GridKeyFilter(QAbstractItemView *grid, GridRowKeys rowKeys)
        : QObject(grid), m_grid(grid), m_rowKeys(rowKeys)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_grid)
            return false;
        if (event->type() == QEvent::ShortcutOverride && m_rowKeys == GridRowKeys::Grid) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->modifiers() == Qt::ControlModifier &&
                (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
                // Accepting the override makes Qt deliver the combination to the grid as a key
                // press instead of triggering a shortcut.
                key->accept();
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && key->modifiers().testFlag(Qt::ControlModifier)) {
                // Qt moves the focus on a plain Tab only; a control key makes
                // it a key of the grid's own, which the grid would not use.
                const bool back =
                    key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
                // Ctrl+Shift+Tab may come as Backtab or as Tab with Shift; both become a plain
                // Backtab.
                QKeyEvent plain(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                                back ? Qt::ShiftModifier : Qt::NoModifier);
                // The new event passes this filter again but carries no Ctrl, so it goes through
                // to the grid.
                QCoreApplication::sendEvent(m_grid, &plain);
                return true;
            }
        }
        return false;
    }

private:
    QAbstractItemView *m_grid;
    GridRowKeys m_rowKeys;
};

} // namespace

void letTabLeaveGrid(QAbstractItemView *grid, GridRowKeys rowKeys)
{
    grid->setTabKeyNavigation(false);
    grid->installEventFilter(new GridKeyFilter(grid, rowKeys));
}
