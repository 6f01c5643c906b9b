#pragma once

#include <QDialog>

// The title window shown before the database opens; "Start" leaves it.
class TfrmTitle : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTitle(QWidget *parent = nullptr);
};
