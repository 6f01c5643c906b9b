#pragma once

#include <QColor>
#include <QPushButton>

// A push button with a face colour of its own (the splash's green "Start",
// the About window's "&OK"); otherwise a plain push button.
class TColorButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor faceColor READ faceColor WRITE setFaceColor)
public:
    explicit TColorButton(QWidget *parent = nullptr);

    QColor faceColor() const { return m_face; }
    void setFaceColor(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_face;
};
