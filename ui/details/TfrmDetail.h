#pragma once

#include <QDialog>

// The Details window: lives for the whole run and is shown modally from the
// main window's "Details" button. It has no contents yet.
class TfrmDetail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDetail(QWidget *parent = nullptr);
};
