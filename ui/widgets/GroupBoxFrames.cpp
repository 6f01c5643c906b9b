/*
 * Draws group box frames from one image kept in memory and leaves out title parts that lie outside
 * the region being painted. drawGroupBoxFramesFromMemory sets one shared style on the boxes and
 * also installs it as their event filter. On a paint event the filter runs before the box's own
 * handler and notes the box and its region. drawComplexControl then reads both, and the base style
 * it calls comes back to drawPrimitive for the frame. Without the filter, m_painted stays null and
 * titles are drawn as usual.
 */
#include "ui/widgets/GroupBoxFrames.h"

#include <QApplication>
#include <QGroupBox>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// Where the style sets its frame image: below the title line, three pixels
// further, with six-pixel corners, as Fusion has it.
constexpr int belowTitle = 3;
constexpr int corner = 6;

} // namespace

GroupBoxFrameStyle::GroupBoxFrameStyle(const QString &styleName)
    : QProxyStyle(QStyleFactory::create(styleName)),
      m_frame(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"))
{
}

bool GroupBoxFrameStyle::follows(const QString &styleName)
{
    return styleName.compare(u"fusion", Qt::CaseInsensitive) == 0;
}

void GroupBoxFrameStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                       QPainter *painter, const QWidget *widget) const
{
    const auto *box = qobject_cast<const QGroupBox *>(widget);
    // If the image could not be loaded, the base style draws the frame, so the box still gets one.
    if (element != PE_FrameGroupBox || !box || box->title().isEmpty() || m_frame.isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // With an indicator 14 pixels high and a font 16 high, the frame starts 16 + 3 = 19 pixels
    // below the top of the box.
    const int titleHeight = std::max(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight),
                                     option->fontMetrics.height());
    qDrawBorderPixmap(painter, option->rect.adjusted(0, titleHeight + belowTitle, 0, 0),
                      QMargins(corner, corner, corner, corner), m_frame);
}

void GroupBoxFrameStyle::drawComplexControl(ComplexControl control,
                                            const QStyleOptionComplex *option, QPainter *painter,
                                            const QWidget *widget) const
{
    const auto *box = qstyleoption_cast<const QStyleOptionGroupBox *>(option);
    if (control != CC_GroupBox || !box || !widget || widget != m_painted) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // With a margin for glyphs reaching past the title's box and for the
    // focus frame around it.
    QStyleOptionGroupBox drawn = *box;
    // A label 16 pixels high at the top of the box counts as y -4 to 19 here; a region that starts
    // at y 30 misses it, so the label is dropped.
    for (const SubControl part : {SC_GroupBoxLabel, SC_GroupBoxCheckBox}) {
        const QRect area = subControlRect(control, box, part, widget).adjusted(-4, -4, 4, 4);
        if ((drawn.subControls & part) && !m_region.intersects(area))
            drawn.subControls &= ~part;
    }
    QProxyStyle::drawComplexControl(control, &drawn, painter, widget);
}

bool GroupBoxFrameStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        m_painted = static_cast<const QWidget *>(watched);
        m_region = static_cast<QPaintEvent *>(event)->region();
    }
    return QProxyStyle::eventFilter(watched, event);
}

void drawGroupBoxFramesFromMemory(QWidget *root)
{
    const QString styleName = QApplication::style()->name();
    if (!GroupBoxFrameStyle::follows(styleName))
        return;
    // A widget does not own the style it is given: the root does, and goes
    // after its group boxes.
    auto *style = new GroupBoxFrameStyle(styleName);
    style->setParent(root);
    // Only boxes that exist now are found, so this has to run after the contents of root are
    // built.
    for (QGroupBox *box : root->findChildren<QGroupBox *>()) {
        box->setStyle(style);
        box->installEventFilter(style);
    }
}
