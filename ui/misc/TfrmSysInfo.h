#pragma once

#include <QDialog>

// "&System info": a few facts about the computer the program runs on.
class TfrmSysInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSysInfo(QWidget *parent = nullptr);
};
