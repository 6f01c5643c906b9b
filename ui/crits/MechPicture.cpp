/*
 * Draws a front view of a body from fixed outlines and hands out the outline of a single body
 * location. locationOutline() and paintEvent() build on the same shapes, all in design-grid
 * coordinates, so labels fitted to an outline match what is painted. Only paintEvent() deals with
 * the widget's real size, through one scaling of the painter.
 */
#include "ui/crits/MechPicture.h"

#include "model/Locations.h"
#include "ui/widgets/DrawnShapes.h"

#include <QPainter>

namespace {

QPainterPath roundedBox(qreal x, qreal y, qreal w, qreal h, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), radius, radius);
    return path;
}

// Thighs from the hips, shins spreading outwards to the feet.
QPainterPath leftLeg()
{
    return closedOutline({{128, 290}, {190, 290}, {176, 400}, {120, 520}, {36, 520}, {84, 400}});
}
// Mirrors leftLeg() about the middle of the 393-wide grid, x = 196.5: its 128 becomes 393 - 128 =
// 265. A change to one leg needs the same in the other.
QPainterPath rightLeg()
{
    return closedOutline({{203, 290}, {265, 290}, {309, 400}, {357, 520}, {273, 520}, {217, 400}});
}
QPainterPath leftFoot()
{
    return roundedBox(30, 520, 96, 40, 6);
}
QPainterPath rightFoot()
{
    return roundedBox(267, 522, 96, 40, 6);
}
QPainterPath hips()
{
    return roundedBox(120, 254, 153, 40, 12);
}

} // namespace

MechPicture::MechPicture(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent() has to cover the whole widget itself,
    // which its white fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QPainterPath MechPicture::locationOutline(int location)
{
    const QString code = LocationCode(location);
    if (code == u"H")
        return roundedBox(168, 0, 76, 80, 12);
    if (code == u"CT")
        return closedOutline({{150, 86},
                              {243, 86},
                              {258, 160},
                              {250, 300},
                              {226, 336},
                              {167, 336},
                              {143, 300},
                              {135, 160}});
    if (code == u"LT")
        return roundedBox(36, 10, 122, 96, 10);
    if (code == u"RT")
        return roundedBox(236, 8, 122, 96, 10);
    // Arms hang beside the torso, the hands below the lower arms.
    if (code == u"LA")
        return closedOutline(
            {{62, 108}, {140, 108}, {128, 190}, {120, 330}, {78, 370}, {10, 370}, {14, 190}});
    if (code == u"RA")
        return closedOutline(
            {{253, 108}, {331, 108}, {383, 190}, {383, 370}, {315, 370}, {273, 330}, {265, 190}});
    // A leg reaches up into its half of the hips, where its hip sits.
    const QRectF hipsBox = hips().boundingRect();
    if (code == u"LL") {
        // The hips run from x = 120 to 273, so this half ends at 120 + 76.5 = 196.5, where the
        // right leg's half begins.
        QPainterPath half;
        half.addRect(hipsBox.adjusted(0, 0, -hipsBox.width() / 2, 0));
        return leftLeg().united(leftFoot()).united(hips().intersected(half));
    }
    if (code == u"RL") {
        QPainterPath half;
        half.addRect(hipsBox.adjusted(hipsBox.width() / 2, 0, 0, 0));
        return rightLeg().united(rightFoot()).united(hips().intersected(half));
    }
    return QPainterPath();
}

void MechPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Filled before scaling, because rect() is in widget pixels. The axes then scale separately: a
    // widget 786 wide and 573 high doubles widths only.
    painter.fillRect(rect(), Qt::white);
    painter.scale(width() / qreal(designSize.width()), height() / qreal(designSize.height()));

    const QColor armour(214, 219, 224);
    const QColor frame(205, 210, 216);
    const QColor line(96, 104, 112);
    painter.setPen(QPen(line, 1.5));
    const auto outline = [](const char16_t *code) {
        return locationOutline(LocationFromCode(QString::fromUtf16(code)));
    };
    // Drawn back to front: legs, arms, hips, torsos, head.
    painter.setBrush(frame);
    // Legs, feet and hips are drawn as separate parts, not through locationOutline(), whose halved
    // hips would show a seam down the middle.
    painter.drawPath(leftLeg());
    painter.drawPath(rightLeg());
    painter.setBrush(armour);
    painter.drawPath(leftFoot());
    painter.drawPath(rightFoot());
    painter.setBrush(frame);
    painter.drawPath(outline(u"LA"));
    painter.drawPath(outline(u"RA"));
    painter.setBrush(armour);
    painter.drawPath(outline(u"LT"));
    painter.drawPath(outline(u"RT"));
    painter.setBrush(frame);
    painter.drawPath(hips());
    painter.setBrush(armour);
    painter.drawPath(outline(u"CT"));
    painter.drawPath(outline(u"H"));
}
