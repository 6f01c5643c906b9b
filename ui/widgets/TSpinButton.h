#pragma once

#include <QWidget>

class QToolButton;

// Two small stacked arrow buttons that step a value shown beside them. Each
// click raises one event; holding a button repeats it, first after 400 ms, then
// every 100 ms. The control is reached with Tab, never by a click, so stepping
// a value with the mouse leaves the cursor where the user left it; with the
// focus, Up and Down raise the events of the arrows, one per key press,
// auto-repeated presses included.
class TSpinButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString accessibleStem READ accessibleStem WRITE setAccessibleStem)
public:
    explicit TSpinButton(QWidget *parent = nullptr);

    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

    // What the pair steps, for assistive technology: the stem "Tonnage" names
    // the pair "Tonnage" and its arrows "Tonnage up" and "Tonnage down".
    QString accessibleStem() const { return m_stem; }
    void setAccessibleStem(const QString &stem);

signals:
    void upClick();
    void downClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paintFocusFrame(QToolButton *button);

    QToolButton *m_up;
    QToolButton *m_down;
    QString m_stem;
};
