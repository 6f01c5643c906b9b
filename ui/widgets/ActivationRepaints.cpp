#include "ui/widgets/ActivationRepaints.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace {

class ActivationFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::WindowActivate && event->type() != QEvent::WindowDeactivate)
            return false;
        auto *viewport = static_cast<QWidget *>(watched);
        if (!viewport->palette().isEqual(QPalette::Active, QPalette::Inactive))
            return false;
        // What QWidget would do with the event beside the view's update: pass
        // it on to the children (editors in cells), which decide for
        // themselves. The viewport itself draws nothing different.
        const QList<QPointer<QObject>> children(viewport->children().cbegin(),
                                                viewport->children().cend());
        for (const QPointer<QObject> &child : children) {
            auto *widget = qobject_cast<QWidget *>(child.data());
            if (widget && widget->isVisible() && !widget->isWindow())
                QCoreApplication::sendEvent(widget, event);
        }
        return true;
    }
};

} // namespace

void skipActivationRepaintsOfSameColours(QWidget *window)
{
    auto *filter = new ActivationFilter(window);
    // Installed after the scroll area's own filter, so it runs first.
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        view->viewport()->installEventFilter(filter);
}
