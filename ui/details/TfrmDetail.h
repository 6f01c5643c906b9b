#pragma once

#include <QDialog>

// The Details window: lives for the whole run and is shown modally from the
// main window; every recalculation refreshes it, shown or not.
class TfrmDetail : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDetail(QWidget *parent = nullptr);
};
