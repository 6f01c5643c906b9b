/*
 * Redraws one progress line in place on standard error and wipes it at the end if it was ever
 * drawn.
 */
#include "app/TerminalProgress.h"

#include <QTextStream>

#include <cstdio>
#include <unistd.h>
#include <utility>

TerminalProgress::TerminalProgress(QString what, qint64 threshold)
    : m_what(std::move(what)), m_threshold(threshold), m_enabled(::isatty(STDERR_FILENO) == 1)
{
}

TerminalProgress::~TerminalProgress()
{
    if (m_shown)
        QTextStream(stderr) << "\r\033[K";
}

void TerminalProgress::update(qint64 done)
{
    // With the default threshold of 1000, the line first appears at 1001.
    if (!m_enabled || done <= m_threshold)
        return;
    // The carriage return goes back to the line's start and the escape sequence erases what is
    // left of a longer text.
    QTextStream(stderr) << '\r' << m_what << ": " << done << " designs\033[K";
    m_shown = true;
}
