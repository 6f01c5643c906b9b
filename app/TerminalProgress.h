#pragma once

#include <QString>
#include <QtGlobal>

// A progress line for long work on a terminal: shown on standard error only
// when it is a terminal (a script's log or a pipe never gets the line), and
// only once more than `threshold` items are done, so short runs stay quiet.
// The line is cleared again when the progress ends.
class TerminalProgress {
public:
    explicit TerminalProgress(QString what, qint64 threshold = 1000);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    void update(qint64 done);

private:
    QString m_what;
    qint64 m_threshold;
    bool m_enabled;
    bool m_shown = false;
};
