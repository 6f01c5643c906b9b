#include "ErrorGuard.h"

#include "StoreError.h"

#include <QCoreApplication>
#include <QGuiApplication>

QString errorBoxText(const std::exception &error)
{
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
        // A failed handler must not leave the hourglass up.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        prompter.message(Prompter::Icon::Error, QCoreApplication::applicationName(),
                         errorBoxText(error));
        return false;
    }
}
