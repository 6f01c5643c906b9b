#pragma once

#include <QDialog>

// "About...": the program's name and version.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget *parent = nullptr);
};
