#pragma once

#include <QChar>
#include <QColor>
#include <QWidget>

// One LED character cell: a character drawn as a 5 × 7 matrix of round dots,
// lit or unlit, on a background. The cell repaints only when its character
// changes, so a marquee that moves every 100 ms redraws only the cells whose
// letter moved.
class TDisplay : public QWidget {
    Q_OBJECT
public:
    explicit TDisplay(QWidget *parent = nullptr);

    QChar character() const { return m_character; }
    // Characters without a glyph (anything outside printable ASCII) show blank.
    void setCharacter(QChar character);

    void setColours(const QColor &lit, const QColor &unlit, const QColor &background);
    // The gap around the dot matrix, in pixels.
    void setMargin(int margin);

    // The glyph's dots: bit r of column c lights row r (0 = top) of column c.
    static const quint8 *glyph(QChar character);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QChar m_character = u' ';
    QColor m_lit = Qt::yellow;
    QColor m_unlit = QColor(0x80, 0x00, 0x00);
    QColor m_background = Qt::black;
    int m_margin = 2;
};
