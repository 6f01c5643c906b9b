#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <memory>

namespace Ui {
class TfrmTitle;
}

// The title splash shown before the database opens: the title picture, the
// version, and a welcome message scrolling through fifteen LED cells until
// "Start" is pressed.
class TfrmTitle : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTitle(QWidget *parent = nullptr);
    ~TfrmTitle() override;

    static const QString &welcomeText();

    void InitMarquee();
    // One step: the cells show the next fifteen characters of the message.
    void ScrollMarquee();
    void ColorButton1Click();

    const QString &MarqueeText() const { return m_marqueeText; }
    int MarqueePos() const { return m_marqueePos; }
    QTimer &SuperTimer1() { return m_superTimer1; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmTitle> ui;
    QString m_marqueeText;
    int m_marqueePos = 1;
    // A plain timer delivers its ticks on the user-interface thread, which is
    // all the marquee needs.
    QTimer m_superTimer1;
};
