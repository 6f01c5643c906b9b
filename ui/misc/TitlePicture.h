#pragma once

#include <QWidget>

// The splash's title picture: a walker on a ridge against an evening sky,
// with the program's name. Drawn on a 640 × 480 grid and stretched to the
// widget, so it stays sharp at any size.
class TitlePicture : public QWidget {
    Q_OBJECT
public:
    explicit TitlePicture(QWidget *parent = nullptr);

    static constexpr QSize designSize{640, 480};

protected:
    void paintEvent(QPaintEvent *event) override;
};
