#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmAbout;
}

// "About...": the program's name, version and purpose on black. It has no
// title-bar buttons of its own and Escape does nothing: "&OK" (Alt+O) is the
// way out, and a close from the window manager (its close button, Alt+F4)
// acts as "&OK".
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
    ~TfrmAbout() override;

protected:
    void showEvent(QShowEvent *event) override;
    // Escape ends up here and does nothing.
    void reject() override {}
    void closeEvent(QCloseEvent *event) override;

private:
    void FormShow();
    void ColorButton1Click();

    std::unique_ptr<Ui::TfrmAbout> ui;
};
