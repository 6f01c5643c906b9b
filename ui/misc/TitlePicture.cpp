/*
 * Paints the splash picture from fixed shapes in design coordinates, which one scale call maps to
 * the widget's current size. Everything is painted back to front: sky, ridge, ground, walker, then
 * the name, so a later shape covers an earlier one and the order of the calls matters.
 */
#include "ui/misc/TitlePicture.h"

#include "ui/widgets/DrawnShapes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

TitlePicture::TitlePicture(QWidget *parent) : QWidget(parent)
{
    // Qt then skips erasing the background, so paintEvent has to cover the whole widget; the sky
    // and the ground band do that between them.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TitlePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Width and height scale separately, so a widget of 320 by 480 halves only the horizontal
    // measures. Text and gradient are scaled as well.
    painter.scale(width() / qreal(designSize.width()), height() / qreal(designSize.height()));

    // Evening sky over a dark ridge.
    QLinearGradient sky(0, 0, 0, 360);
    sky.setColorAt(0.0, QColor(12, 28, 60));
    sky.setColorAt(0.7, QColor(120, 60, 70));
    sky.setColorAt(1.0, QColor(230, 140, 60));
    painter.fillRect(QRectF(0, 0, 640, 360), sky);
    // Stays in force through the walker's eye, so the shapes have no outlines; the name sets its
    // own pen.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 30, 36));
    painter.drawPath(closedOutline({{0, 340},
                                    {90, 300},
                                    {170, 322},
                                    {260, 286},
                                    {350, 318},
                                    {450, 292},
                                    {540, 316},
                                    {640, 296},
                                    {640, 480},
                                    {0, 480}}));
    painter.setBrush(QColor(20, 16, 20));
    // Starts at 356, above the sky's lower edge at 360, so the overlap leaves no gap between them.
    painter.fillRect(QRectF(0, 356, 640, 124), QColor(20, 16, 20));

    // The walker: a blocky torso on two legs, a gun arm raised, in silhouette.
    painter.setBrush(QColor(8, 8, 12));
    painter.drawPath(
        closedOutline({{478, 150}, {560, 150}, {574, 176}, {570, 236}, {468, 236}, {462, 178}}));
    painter.drawPath(closedOutline({{498, 126}, {540, 126}, {546, 150}, {492, 150}}));
    painter.drawPath(closedOutline({{574, 170}, {612, 160}, {618, 176}, {580, 192}}));
    painter.drawPath(closedOutline({{440, 176}, {464, 182}, {462, 230}, {438, 226}}));
    painter.drawPath(
        closedOutline({{480, 236}, {506, 236}, {496, 296}, {510, 350}, {478, 350}, {472, 296}}));
    painter.drawPath(
        closedOutline({{534, 236}, {560, 236}, {566, 296}, {584, 350}, {552, 350}, {540, 298}}));
    painter.setBrush(QColor(255, 180, 60));
    // Spans 514 to 526 across and 134 to 142 down, inside the head drawn above.
    painter.drawEllipse(QPointF(520, 138), 6, 4);

    // The name across the sky.
    QFont name(QStringList{QStringLiteral("Impact"), QStringLiteral("DejaVu Sans")});
    name.setPixelSize(72);
    name.setBold(true);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    painter.setFont(name);
    // The half-transparent shadow goes first, 4 units right of and below the name, which then
    // covers most of it.
    painter.setPen(QColor(0, 0, 0, 140));
    painter.drawText(QRectF(24, 64, 640, 90), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("ZENTROVAR"));
    painter.setPen(QColor(220, 230, 240));
    painter.drawText(QRectF(20, 60, 640, 90), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("ZENTROVAR"));
}
