#pragma once

#include <QFrame>

// The "Reading Database" notice shown while the database opens.
class TfrmPleaseWait : public QFrame {
    Q_OBJECT
public:
    explicit TfrmPleaseWait(QWidget *parent = nullptr);
    // Shows the notice without blocking and paints it at once, so it is
    // visible while the caller keeps the event loop busy.
    void showNow();
};
