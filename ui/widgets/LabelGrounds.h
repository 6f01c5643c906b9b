#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

class QLabel;
class QWidget;

// Labels inside group boxes that paint their own ground. A label does not
// fill its ground, so each repaint of one draws the boxes behind it first
// (two and three deep in the armour table, each frame a translucent image
// scaled over the window's ground), and on a move to another design those
// boxes were a third of the drawing. A grounded label keeps what lies under
// it, copied from the window's backing store the first time it is drawn
// with its ground, and from then on is marked opaque: Qt leaves the boxes
// out under it and the label puts the copy back before its text.
//
// The copy is renewed whenever what is under the label may have changed:
// the label or a widget it lies in moved or was resized, a palette, style or
// enabled state changed, or the window became active or inactive. The label
// is then drawn once more without being opaque, with the boxes behind it, and
// the copy taken from that drawing. A label with another widget beneath it
// (not one it lies in) is never grounded, as that widget's drawing would not
// reach the copy.
class LabelGrounds : public QObject {
public:
    explicit LabelGrounds(QObject *parent = nullptr);

    void ground(QLabel *label);
    bool grounded(const QLabel *label) const;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Ground {
        QImage image;
        // Where the label stood in its window, and the sizes of the widgets it
        // lies in, when the copy was taken.
        QPoint at;
        QList<QRect> under;
    };
    void renew(QLabel *label);
    void paint(QLabel *label, const QRegion &region);
    static QList<QRect> placesUnder(const QLabel *label);
    static bool coveredFromBelow(const QLabel *label);

    QHash<QLabel *, Ground> m_grounds;
    // Each widget a grounded label lies in, with those labels.
    QHash<QWidget *, QList<QLabel *>> m_holders;
};

// Grounds every label inside a group box within root that neither fills its
// own background nor holds widgets of its own.
void groundLabelsInGroupBoxes(QWidget *root);
