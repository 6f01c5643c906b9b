#include "ui/widgets/TColorButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

TColorButton::TColorButton(QWidget *parent) : QPushButton(parent) {}

void TColorButton::setFaceColor(const QColor &colour)
{
    m_face = colour;
    update();
}

void TColorButton::paintEvent(QPaintEvent *event)
{
    if (!m_face.isValid()) {
        QPushButton::paintEvent(event);
        return;
    }
    // Styles draw their own button faces and ignore a palette colour; the face
    // is painted here, and the style adds only the text and the focus frame.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect face = rect().adjusted(0, 0, -1, -1);
    const QColor fill = isDown() ? m_face.darker(130) : m_face;
    painter.setPen(fill.darker(160));
    painter.setBrush(fill);
    painter.drawRect(face);
    painter.setPen(fill.lighter(140));
    painter.drawLine(face.topLeft() + QPoint(1, 1), face.topRight() + QPoint(-1, 1));
    painter.drawLine(face.topLeft() + QPoint(1, 1), face.bottomLeft() + QPoint(1, -1));
    option.palette.setColor(QPalette::ButtonText,
                            m_face.lightness() > 128 ? QColor(Qt::black) : QColor(Qt::white));
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
