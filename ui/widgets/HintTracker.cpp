/*
 * Turns the application's Enter and Leave events into calls of the display callback. eventFilter
 * works out which widget is now under the mouse, and hintFor walks up its parents for the text. An
 * empty text is passed on too, so the display can clear the previous hint.
 */
#include "ui/widgets/HintTracker.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

HintTracker::HintTracker(Display display, QObject *parent)
    : QObject(parent), m_display(std::move(display))
{
    qApp->installEventFilter(this);
}

void HintTracker::watch(QWidget *root)
{
    m_roots.append(root);
}

QString HintTracker::hintFor(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QString hint = widget->property("hint").toString();
        if (!hint.isEmpty())
            return hint;
        // Tested after the window's own hint, so a dialog does not show the hint of the window
        // that owns it.
        if (widget->isWindow())
            break;
    }
    return QString();
}

bool HintTracker::isWatched(const QWidget *widget) const
{
    if (m_roots.isEmpty())
        return true;
    for (const QPointer<QWidget> &root : m_roots) {
        // A destroyed root stays in the list as a null entry, so losing the roots does not widen
        // the tracker to every control.
        if (root && (root == widget || root->isAncestorOf(widget)))
            return true;
    }
    return false;
}

bool HintTracker::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Enter || type == QEvent::Leave) && watched->isWidgetType()) {
        const auto *widget = static_cast<QWidget *>(watched);
        if (isWatched(widget)) {
            // Leaving a window leaves nothing of it under the mouse.
            const QWidget *under = type == QEvent::Enter ? widget
                                   : widget->isWindow()  ? nullptr
                                                         : widget->parentWidget();
            m_display(hintFor(under));
        }
    }
    return QObject::eventFilter(watched, event);
}
