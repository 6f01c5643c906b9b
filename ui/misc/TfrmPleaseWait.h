#pragma once

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPointer>

// The "Reading Database" notice shown while the database opens. It stays
// above every window, so it would hide a message box shown meanwhile (a
// design whose items do not fit, an error): it steps aside while any dialog
// is up and comes back when the last one has gone.
class TfrmPleaseWait : public QFrame {
    Q_OBJECT
public:
    explicit TfrmPleaseWait(QWidget *parent = nullptr);
    // Shows the notice without blocking and paints it at once, so it is
    // visible while the caller keeps the event loop busy.
    void showNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void comeBack();

    QList<QPointer<QDialog>> m_stepsAsideFor;
    bool m_wanted = false;
};
