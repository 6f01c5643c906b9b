#pragma once

#include <QApplication>

class Prompter;

// The application's general error handler: an error that no handler caught is
// shown like every other one ("message." in an error box captioned with the
// application title) and the program goes on, instead of the exception
// crossing Qt's event loop.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}
    void setPrompter(Prompter *prompter) { m_prompter = prompter; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    Prompter *m_prompter = nullptr;
};
