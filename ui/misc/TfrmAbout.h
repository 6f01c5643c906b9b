#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmAbout;
}

// "About...": the program's name, version and purpose on black. It has no
// title-bar buttons and Escape does nothing: "&OK" (Alt+O) is the way out.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
    ~TfrmAbout() override;

protected:
    void showEvent(QShowEvent *event) override;
    // Escape and a close from outside end up here and do nothing.
    void reject() override {}

private:
    void FormShow();
    void ColorButton1Click();

    std::unique_ptr<Ui::TfrmAbout> ui;
};
