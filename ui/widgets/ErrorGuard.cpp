/*
 * Runs handlers so that a std::exception becomes an error box and a false result.
 */
#include "ui/widgets/ErrorGuard.h"

#include "store/StoreError.h"

QString errorBoxText(const std::exception &error)
{
    // A StoreError brings its own QString; other errors have what() decoded from the local
    // encoding.
    if (const auto *storeError = dynamic_cast<const StoreError *>(&error))
        return storeError->message() + QLatin1Char('.');
    return QString::fromLocal8Bit(error.what()) + QLatin1Char('.');
}

bool guard(Prompter &prompter, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        prompter.message(Prompter::Icon::Error, applicationTitle(), errorBoxText(error));
        return false;
    }
}
