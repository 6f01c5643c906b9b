#pragma once

#include <QCursor>
#include <QGuiApplication>

// The hourglass for the length of a scope; restored however the scope ends,
// so a failing operation never leaves it up.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};
