#pragma once

#include <QDialog>

// The Criticals window: lives for the whole run and is shown modally from the
// main window's "Allocate Criticals" button. It has no contents yet.
class TfrmCrits : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCrits(QWidget *parent = nullptr);
};
