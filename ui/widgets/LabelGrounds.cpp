/*
 * Lets labels repaint without the widgets behind them by keeping a copy of their background.
 * ground registers a label and filters its events and those of the widgets it lies in. The first
 * full paint into the window's backing store takes the copy and sets WA_OpaquePaintEvent; later
 * paints put the copy back. renew drops both together, so a label is opaque only while it has a
 * copy. The filter runs before the label's own painting, when the backing store holds the
 * background but not yet the text.
 */
#include "ui/widgets/LabelGrounds.h"

#include <QBackingStore>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

LabelGrounds::LabelGrounds(QObject *parent) : QObject(parent) {}

void LabelGrounds::ground(QLabel *label)
{
    if (m_grounds.contains(label))
        return;
    m_grounds.insert(label, {});
    label->installEventFilter(this);
    // The window itself is included, since its palette or activation changes the background as
    // well. A widget holding several labels gets the filter once, with its first label.
    for (QWidget *holder = label->parentWidget(); holder; holder = holder->parentWidget()) {
        QList<QLabel *> &labels = m_holders[holder];
        if (labels.isEmpty())
            holder->installEventFilter(this);
        labels.append(label);
        if (holder->isWindow())
            break;
    }
    // The pointer serves only as a key here; the label being destroyed is not used.
    connect(label, &QObject::destroyed, this, [this, label] {
        m_grounds.remove(label);
        for (QList<QLabel *> &labels : m_holders)
            labels.removeAll(label);
    });
    // A new entry has no copy, so this acts only on a label that was already marked opaque: the
    // mark comes off so that its background is drawn and can be copied.
    renew(label);
}

// False between ground and the first successful copy, and again after each renew until the next
// one.
bool LabelGrounds::grounded(const QLabel *label) const
{
    return m_grounds.contains(const_cast<QLabel *>(label)) &&
           label->testAttribute(Qt::WA_OpaquePaintEvent);
}

bool LabelGrounds::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Paint:
        if (auto *label = static_cast<QLabel *>(watched); m_grounds.contains(label))
            paint(label, static_cast<QPaintEvent *>(event)->region());
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
        if (auto *label = static_cast<QLabel *>(watched); m_grounds.contains(label))
            renew(label);
        if (const auto holder = m_holders.constFind(static_cast<QWidget *>(watched));
            holder != m_holders.cend()) {
            for (QLabel *label : *holder)
                renew(label);
        }
        break;
    default:
        break;
    }
    // Paint events go on to the label, which draws its text over the copy just put back.
    return false;
}

void LabelGrounds::renew(QLabel *label)
{
    Ground &ground = m_grounds[label];
    // Nothing to drop. One change can reach a label through several of its holders, and the
    // repeats end here without another update.
    if (ground.image.isNull() && !label->testAttribute(Qt::WA_OpaquePaintEvent))
        return;
    ground.image = QImage();
    label->setAttribute(Qt::WA_OpaquePaintEvent, false);
    label->update();
}

void LabelGrounds::paint(QLabel *label, const QRegion &region)
{
    Ground &ground = m_grounds[label];
    const QWidget *window = label->window();
    const QPoint at = label->mapTo(window, QPoint());
    if (label->testAttribute(Qt::WA_OpaquePaintEvent)) {
        // Nothing told of a change under the label, yet its place differs:
        // the copy serves this once, and the next drawing takes a new one.
        if (at != ground.at || placesUnder(label) != ground.under)
            QMetaObject::invokeMethod(
                this, [this, label] { renew(label); }, Qt::QueuedConnection);
        // Source mode replaces the old pixels instead of blending with them, so the previous text
        // cannot show through translucent parts of the copy.
        QPainter painter(label);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), ground.image);
        return;
    }
    // The boxes have just drawn under the label, into the window's backing
    // store; a drawing of the window elsewhere (QWidget::render) or of only
    // part of the label is not copied.
    if (!(QRegion(label->rect()) - region).isEmpty())
        return;
    QBackingStore *store = window->backingStore();
    const QPaintDevice *device = nullptr;
    {
        // The painter's engine tells which device the label is really being drawn into. The block
        // ends the probe before the label opens its own painter, as a device takes one painter at
        // a time.
        QPainter probe(label);
        if (probe.isActive() && probe.paintEngine())
            device = probe.paintEngine()->paintDevice();
    }
    if (!store || !device || device != store->paintDevice() ||
        device->devType() != QInternal::Image || coveredFromBelow(label))
        return;
    const auto *drawn = static_cast<const QImage *>(device);
    const qreal ratio = drawn->devicePixelRatio();
    // The image counts device pixels: at a ratio of 1.5, a label of 100 x 16 at (10, 20) is copied
    // from (15, 30) with 150 x 24 pixels.
    const QRect source(QPointF(QPointF(at) * ratio).toPoint(),
                       QSizeF(QSizeF(label->size()) * ratio).toSize());
    // QImage::copy would fill the part outside the image with blank pixels. The label stays
    // unopaque instead, and the next full paint tries again.
    if (!drawn->rect().contains(source))
        return;
    ground.image = drawn->copy(source);
    ground.image.setDevicePixelRatio(ratio);
    ground.at = at;
    ground.under = placesUnder(label);
    label->setAttribute(Qt::WA_OpaquePaintEvent, true);
}

// The label's rect adds only its size, as its position is kept in Ground::at. The holders'
// geometries follow, up to the window, so two lists differ as soon as one of these moved or was
// resized.
QList<QRect> LabelGrounds::placesUnder(const QLabel *label)
{
    QList<QRect> places{label->rect()};
    for (const QWidget *holder = label->parentWidget(); holder; holder = holder->parentWidget()) {
        places.append(holder->geometry());
        if (holder->isWindow())
            break;
    }
    return places;
}

// Climbs from the label to its window and at each level looks at the siblings stacked below the
// branch the label is in. One visible sibling that overlaps the label's area is enough.
bool LabelGrounds::coveredFromBelow(const QLabel *label)
{
    // Widgets stack in the order of their parent's children, the first
    // lowest.
    const QWidget *above = label;
    for (const QWidget *holder = label->parentWidget(); holder && !above->isWindow();
         holder = holder->parentWidget()) {
        const QRect area(label->mapTo(holder, QPoint()), label->size());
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

void groundLabelsInGroupBoxes(QWidget *root)
{
    auto *grounds = new LabelGrounds(root);
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->autoFillBackground() || !label->findChildren<QWidget *>().isEmpty())
            continue;
        bool inBox = false;
        // The walk stops short of root, so a root that is itself a group box does not count.
        for (const QWidget *holder = label->parentWidget(); holder && holder != root;
             holder = holder->parentWidget())
            inBox = inBox || qobject_cast<const QGroupBox *>(holder);
        if (inBox)
            grounds->ground(label);
    }
}
