#pragma once

#include "ui/widgets/Prompter.h"

#include <functional>

// Exceptions must never cross Qt's event loop. Handlers run through guard(),
// which shows an escaping error in an error box captioned with the application
// title, the message with a full stop appended, so an error from any handler
// looks like every other error the user meets. Returns false when the handler
// failed.
bool guard(Prompter &prompter, const std::function<void()> &handler);

// The text the error box shows for an exception.
QString errorBoxText(const std::exception &error);
