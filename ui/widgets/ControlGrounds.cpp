/*
 * Spares Qt the drawing of the boxes behind a control by putting back a copy of them. One event
 * filter watches the controls and the widgets they lie in: paint() takes the copy or draws it, and
 * renew() drops it so that a later paint can take another. WA_OpaquePaintEvent tells the two
 * states apart: while it is off the boxes are drawn and may be copied, while it is on the copy
 * stands in for them. m_grounds keeps the copy of each control, and m_holders leads from a changed
 * widget to the controls inside it.
 */
#include "ui/widgets/ControlGrounds.h"

#include <QAbstractButton>
#include <QBackingStore>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMoveEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>

ControlGrounds::ControlGrounds(QObject *parent) : QObject(parent) {}

void ControlGrounds::ground(QWidget *control)
{
    // A second call would list the control twice under each of its holders.
    if (m_grounds.contains(control))
        return;
    m_grounds.insert(control, {});
    control->installEventFilter(this);
    // The control is entered under each widget up to and including its window, so a change at any
    // level finds it.
    for (QWidget *holder = control->parentWidget(); holder; holder = holder->parentWidget()) {
        QList<QWidget *> &controls = m_holders[holder];
        if (controls.isEmpty())
            holder->installEventFilter(this);
        controls.append(control);
        if (holder->isWindow())
            break;
    }
    // The pointer serves only as a key here. Left in the lists, it would have a later change of a
    // holder call renew() on a deleted control.
    connect(control, &QObject::destroyed, this, [this, control] {
        m_grounds.remove(control);
        for (QList<QWidget *> &controls : m_holders)
            controls.removeAll(control);
    });
    // Does nothing for a control that is not opaque yet; one already marked opaque loses the mark,
    // as paint() would otherwise draw a copy that was never taken.
    renew(control);
}

// False between renew() and the next paint that manages to take a copy.
bool ControlGrounds::grounded(const QWidget *control) const
{
    return m_grounds.contains(const_cast<QWidget *>(control)) &&
           control->testAttribute(Qt::WA_OpaquePaintEvent);
}

bool ControlGrounds::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        if (auto *control = static_cast<QWidget *>(watched); m_grounds.contains(control))
            paint(control, static_cast<QPaintEvent *>(event)->region());
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide: {
        // What lay under a grounded neighbour may have moved off or onto it.
        auto *widget = static_cast<QWidget *>(watched);
        // The geometry is already the new one here, so the old place is rebuilt from the event. A
        // widget 100 wide that moves from x = 10 to x = 40 gives an area 130 wide, from 10 up to
        // 140.
        QRect before = widget->geometry();
        if (event->type() == QEvent::Move)
            before.moveTopLeft(static_cast<QMoveEvent *>(event)->oldPos());
        else if (event->type() == QEvent::Resize)
            before.setSize(static_cast<QResizeEvent *>(event)->oldSize());
        renewOver(widget, before | widget->geometry());
        if (event->type() == QEvent::Hide)
            break;
        [[fallthrough]];
    }
    case QEvent::ActivationChange:
        // Every click into the window from another one activates it; most
        // palettes draw both states alike, and then nothing under a control
        // changes.
        if (static_cast<QWidget *>(watched)->palette().isEqual(QPalette::Active,
                                                               QPalette::Inactive))
            break;
        [[fallthrough]];
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
        if (auto *control = static_cast<QWidget *>(watched); m_grounds.contains(control))
            renew(control);
        // A widget can be both a grounded control and a holder, so both lookups are made. renew()
        // must leave m_holders alone, as this loop runs over a list inside it.
        if (const auto holder = m_holders.constFind(static_cast<QWidget *>(watched));
            holder != m_holders.cend()) {
            for (QWidget *control : *holder)
                renew(control);
        }
        break;
    default:
        break;
    }
    // Nothing is held back: after a paint event the control still draws itself, on top of what
    // paint() has put there.
    return false;
}

void ControlGrounds::renewOver(const QWidget *widget, const QRect &area)
{
    // Until a copy is taken nothing can be stale; the window's making and
    // showing move and show every control, each of them asking here about
    // all the others.
    if (!m_taken)
        return;
    QWidget *parent = widget->parentWidget();
    const auto holder = m_holders.constFind(parent);
    if (!parent || holder == m_holders.cend())
        return;
    // The list reaches controls at any depth below the parent, so each is mapped into the parent's
    // coordinates, which are those of area. Controls inside widget are passed over, since they
    // move along with it.
    for (QWidget *control : *holder) {
        if (control == widget || !hasCopy(control))
            continue;
        if (!widget->isAncestorOf(control) &&
            QRect(control->mapTo(parent, QPoint()), control->size()).intersects(area))
            renew(control);
    }
}

void ControlGrounds::renew(QWidget *control)
{
    Ground &ground = m_grounds[control];
    // With no copy to drop, going on would only ask for one more repaint.
    if (ground.image.isNull() && !control->testAttribute(Qt::WA_OpaquePaintEvent))
        return;
    ground.image = QImage();
    // With the mark off, the repaint asked for below has Qt draw the boxes first, and paint() can
    // copy them.
    control->setAttribute(Qt::WA_OpaquePaintEvent, false);
    control->update();
}

void ControlGrounds::paint(QWidget *control, const QRegion &region)
{
    Ground &ground = m_grounds[control];
    const QWidget *window = control->window();
    const QPoint at = control->mapTo(window, QPoint());
    if (control->testAttribute(Qt::WA_OpaquePaintEvent)) {
        // Nothing told of a change under the control, yet its place differs:
        // the copy serves this once, and the next drawing takes a new one.
        if (at != ground.at || placesUnder(control) != ground.under)
            QMetaObject::invokeMethod(
                this, [this, control] { renew(control); }, Qt::QueuedConnection);
        QPainter painter(control);
        // Source mode replaces the pixels, alpha included; blending a translucent copy would let
        // the previous drawing show through.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), ground.image);
        return;
    }
    // The boxes have just drawn under the control, into the window's backing
    // store; a drawing of the window elsewhere (QWidget::render) or of only
    // part of the control is not copied.
    if (!(QRegion(control->rect()) - region).isEmpty())
        return;
    QBackingStore *store = window->backingStore();
    const QPaintDevice *device = nullptr;
    {
        // Inside a paint event a painter on the control is redirected to the device really drawn
        // on, which its engine names. The scope ends the probe before the control opens its own
        // painter, as a widget takes one at a time.
        QPainter probe(control);
        if (probe.isActive() && probe.paintEngine())
            device = probe.paintEngine()->paintDevice();
    }
    // The test for an image device is what makes the cast below valid.
    if (!store || !device || device != store->paintDevice() ||
        device->devType() != QInternal::Image || coveredFromBelow(control))
        return;
    const auto *drawn = static_cast<const QImage *>(device);
    const qreal ratio = drawn->devicePixelRatio();
    // The store counts device pixels: at ratio 1.5 a control at (10, 20) of 100 x 30 is read from
    // (15, 30) as 150 x 45.
    const QRect source(QPointF(QPointF(at) * ratio).toPoint(),
                       QSizeF(QSizeF(control->size()) * ratio).toSize());
    // QImage::copy() fills whatever lies outside the image with empty pixels, so a control
    // reaching past the edge gets no copy.
    if (!drawn->rect().contains(source))
        return;
    ground.image = drawn->copy(source);
    // Makes drawImage() lay the device pixels back at the control's own size.
    ground.image.setDevicePixelRatio(ratio);
    ground.at = at;
    ground.under = placesUnder(control);
    control->setAttribute(Qt::WA_OpaquePaintEvent, true);
    m_taken = true;
}

bool ControlGrounds::hasCopy(QWidget *control) const
{
    const auto found = m_grounds.constFind(control);
    return found != m_grounds.cend() &&
           (!found->image.isNull() || control->testAttribute(Qt::WA_OpaquePaintEvent));
}

QList<QRect> ControlGrounds::placesUnder(const QWidget *control)
{
    // The control's own entry starts at (0, 0) and so tells only its size; the holders' entries
    // tell position too, for the window its place on the screen.
    QList<QRect> places{control->rect()};
    for (const QWidget *holder = control->parentWidget(); holder; holder = holder->parentWidget()) {
        places.append(holder->geometry());
        if (holder->isWindow())
            break;
    }
    return places;
}

bool ControlGrounds::coveredFromBelow(const QWidget *control)
{
    // Widgets stack in the order of their parent's children, the first
    // lowest.
    const QWidget *above = control;
    // Climbs one level at a time; above is the branch that leads to the control. With the children
    // picture, box and button, a control in box can have only picture beneath it, and the search
    // stops at box.
    for (const QWidget *holder = control->parentWidget(); holder && !above->isWindow();
         holder = holder->parentWidget()) {
        const QRect area(control->mapTo(holder, QPoint()), control->size());
        for (const QObject *child : holder->children()) {
            if (child == above)
                break;
            const auto *sibling = qobject_cast<const QWidget *>(child);
            if (sibling && !sibling->isWindow() && sibling->isVisible() &&
                sibling->geometry().intersects(area))
                return true;
        }
        above = holder;
    }
    return false;
}

void groundControlsInGroupBoxes(QWidget *root)
{
    auto *grounds = new ControlGrounds(root);
    for (QWidget *control : root->findChildren<QWidget *>()) {
        if (!qobject_cast<QLabel *>(control) && !qobject_cast<QLineEdit *>(control) &&
            !qobject_cast<QAbstractButton *>(control))
            continue;
        if (control->autoFillBackground() ||
            !control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty())
            continue;
        // The walk ends below root, so a root that is itself a group box does not count.
        bool inBox = false;
        for (const QWidget *holder = control->parentWidget(); holder && holder != root;
             holder = holder->parentWidget())
            inBox = inBox || qobject_cast<const QGroupBox *>(holder);
        if (inBox)
            grounds->ground(control);
    }
}
