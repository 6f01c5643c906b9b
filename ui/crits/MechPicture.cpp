#include "ui/crits/MechPicture.h"

#include "ui/widgets/DrawnShapes.h"

#include <QPainter>
#include <QPainterPath>

namespace {

QPainterPath roundedBox(qreal x, qreal y, qreal w, qreal h, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), radius, radius);
    return path;
}

} // namespace

MechPicture::MechPicture(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MechPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    painter.scale(width() / qreal(designSize.width()), height() / qreal(designSize.height()));

    const QColor armour(214, 219, 224);
    const QColor frame(205, 210, 216);
    const QColor line(96, 104, 112);
    painter.setPen(QPen(line, 1.5));
    // Each body location is a closed outline on the 393 × 573 grid, drawn back
    // to front: legs, arms, hips, torsos, head.

    // Legs: thighs from the hips, shins spreading outwards to the feet.
    painter.setBrush(frame);
    painter.drawPath(
        closedOutline({{128, 290}, {190, 290}, {176, 400}, {120, 520}, {36, 520}, {84, 400}}));
    painter.drawPath(
        closedOutline({{203, 290}, {265, 290}, {309, 400}, {357, 520}, {273, 520}, {217, 400}}));
    painter.setBrush(armour);
    painter.drawPath(roundedBox(30, 520, 96, 40, 6));
    painter.drawPath(roundedBox(267, 522, 96, 40, 6));

    // Arms hang beside the torso, the hands below the lower arms.
    painter.setBrush(frame);
    painter.drawPath(closedOutline(
        {{62, 108}, {140, 108}, {128, 190}, {120, 330}, {78, 370}, {10, 370}, {14, 190}}));
    painter.drawPath(closedOutline(
        {{253, 108}, {331, 108}, {383, 190}, {383, 370}, {315, 370}, {273, 330}, {265, 190}}));

    // Torsos: the sides across the top, the centre torso down to the hips.
    painter.setBrush(armour);
    painter.drawPath(roundedBox(36, 10, 122, 96, 10));
    painter.drawPath(roundedBox(236, 8, 122, 96, 10));
    painter.setBrush(frame);
    painter.drawPath(roundedBox(120, 254, 153, 40, 12));
    painter.setBrush(armour);
    painter.drawPath(closedOutline({{150, 86},
                                    {243, 86},
                                    {258, 160},
                                    {250, 300},
                                    {226, 336},
                                    {167, 336},
                                    {143, 300},
                                    {135, 160}}));

    // The head sits between the side torsos.
    painter.setBrush(armour);
    painter.drawPath(roundedBox(168, 0, 76, 80, 12));
}
