#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmSysInfo;
}

// "&System info": sixteen facts about the computer the program runs on, read
// when the window is shown (sysInfoRows in SystemFacts.h says what they are).
// The main window builds a fresh one for every opening, so the figures are
// those of that moment; nothing refreshes them while it stays open.
class TfrmSysInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSysInfo(QWidget *parent = nullptr);
    ~TfrmSysInfo() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormActivate();
    void BitBtn1Click();

    std::unique_ptr<Ui::TfrmSysInfo> ui;
};
