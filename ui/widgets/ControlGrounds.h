#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

// Controls inside group boxes that paint their own ground. A label, line
// edit, check box or arrow button does not fill its ground, so each repaint
// of one draws the boxes behind it first (two and three deep in the armour
// table, each frame a translucent image scaled over the window's ground),
// and on a move to another design those boxes were a third of the drawing.
// A grounded control keeps what lies under it, copied from the window's
// backing store the first time it is drawn over the boxes, and from then on
// is marked opaque: Qt leaves the boxes out under it and the control puts
// the copy back before drawing itself.
//
// The copy is renewed whenever what is under the control may have changed:
// the control, a widget it lies in or a grounded neighbour moved or was
// resized, a palette, style
// or enabled state changed, or the window became active or inactive. The
// control is then drawn once more without being opaque, with the boxes
// behind it, and the copy taken from that drawing. A control with another
// widget beneath it (not one it lies in) is not grounded, as that widget's
// drawing would not reach the copy.
class ControlGrounds : public QObject {
public:
    explicit ControlGrounds(QObject *parent = nullptr);

    void ground(QWidget *control);
    bool grounded(const QWidget *control) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Ground {
        QImage image;
        // Where the control stood in its window, and the sizes of the widgets it
        // lies in, when the copy was taken.
        QPoint at;
        QList<QRect> under;
    };
    void renew(QWidget *control);
    // Renews the grounded controls beside widget, in its parent, over area.
    void renewOver(const QWidget *widget, const QRect &area);
    void paint(QWidget *control, const QRegion &region);
    static QList<QRect> placesUnder(const QWidget *control);
    static bool coveredFromBelow(const QWidget *control);

    // Whether the control's copy is taken, or it is drawn from one.
    bool hasCopy(QWidget *control) const;

    QHash<QWidget *, Ground> m_grounds;
    // Set once the first copy is taken.
    bool m_taken = false;
    // Each widget a grounded control lies in, with those controls.
    QHash<QWidget *, QList<QWidget *>> m_holders;
};

// Grounds every label, line edit and button inside a group box within root
// that neither fills its own background nor holds widgets of its own.
void groundControlsInGroupBoxes(QWidget *root);
