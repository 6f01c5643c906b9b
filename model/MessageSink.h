#pragma once

#include <QString>

#include <functional>

// Where the slot rules report their error messages: the windows show each in an
// error box, the headless report collects them. An empty sink drops them.
using MessageSink = std::function<void(const QString &message)>;
