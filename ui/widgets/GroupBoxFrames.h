#pragma once

#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QRegion>

class QWidget;

// The style's group box frame, drawn from its image loaded once: the style
// loads the image by its name whenever a frame is drawn, which costs a
// look-up of the file's details each time, and a label's repaint draws the
// group boxes behind it (two or three deep in the armour table), so on a
// move to another design that look-up was a sizeable part of the drawing.
// Such a repaint leaves the title out of the region drawn, yet the style
// lays the title out and draws it, clipped away, every time: a box this
// style is set on (drawGroupBoxFramesFromMemory) draws its title only when
// the region it draws takes in the title. Everything else, and any box
// without a title, is the style's own.
class GroupBoxFrameStyle : public QProxyStyle {
public:
    // Based on a new instance of the style of that name.
    explicit GroupBoxFrameStyle(const QString &styleName);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Whether the style of that name draws its frames as this one does.
    static bool follows(const QString &styleName);

private:
    QPixmap m_frame;
    // The box being drawn and the region it draws, in its own coordinates.
    QPointer<const QWidget> m_painted;
    QRegion m_region;
};

// Gives every group box inside root the frame drawn from memory, where the
// application runs the style it follows; elsewhere nothing changes.
void drawGroupBoxFramesFromMemory(QWidget *root);
