#pragma once

#include <QString>

#include <stdexcept>

// Errors that must stop an operation at once (a refused write, a failed post, a
// configuration file that cannot be written). The message is shown to the user
// as it stands, so it carries no secrets.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

class DatabaseError : public StoreError {
public:
    using StoreError::StoreError;
};

class ConfigError : public StoreError {
public:
    // reason: why, in the system's words ("Permission denied"), when known.
    explicit ConfigError(const QString &message, const QString &reason = {})
        : StoreError(message), m_reason(reason)
    {
    }
    QString reason() const { return m_reason; }

private:
    QString m_reason;
};
