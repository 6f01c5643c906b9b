#pragma once

#include <QPainterPath>
#include <QWidget>

// The walker's body seen from the front, its left side on the picture's left,
// behind the slot labels of the Criticals window. Drawn, not loaded, so it
// stays sharp at any size: the shapes are laid out on a 393 × 573 grid (the
// labels' coordinates) and stretched to the widget.
class MechPicture : public QWidget {
    Q_OBJECT
public:
    explicit MechPicture(QWidget *parent = nullptr);

    static constexpr QSize designSize{393, 573};

    // The outline of a body location (1 to 8) on the design grid, which its
    // slot labels must stay inside; empty for any other index.
    static QPainterPath locationOutline(int location);

protected:
    void paintEvent(QPaintEvent *event) override;
};
