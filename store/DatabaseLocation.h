#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The alias every part of the program opens; what it stands for is resolved here.
inline const QString DatabaseAlias = QStringLiteral("KalvoranDB");
// Environment variable that overrides the aliases file.
inline constexpr char DatabaseEnvironmentVariable[] = "KALVORANDB";

// Where the design database lives: an SQLite file or a PostgreSQL server.
struct DatabaseLocation {
    enum class Kind { SQLite, PostgreSQL };
    // Which input named the database; messages and tests need to know.
    enum class Source { CommandLine, Environment, AliasesFile, Default };

    Kind kind = Kind::SQLite;
    Source source = Source::Default;

    // SQLite: absolute path of the database file.
    QString path;

    // PostgreSQL: empty fields and port -1 leave the choice to libpq (its
    // environment variables and defaults), as psql would.
    QString host; // a host name, an address, or a socket folder (starts with '/')
    int port = -1;
    QString databaseName;
    QString userName;
    QString password; // never shown, logged or put into a message
    // Further libpq parameters (sslmode, connect_timeout, ...) in URL order.
    QList<std::pair<QString, QString>> options;

    // Only the default location may be created when it is missing.
    bool isDefault() const { return source == Source::Default; }

    // A password, or the passphrase of a key, written into the URL.
    bool carriesSecret() const;

    // The path, or the URL without its password: safe for messages and the screen.
    QString displayName() const;
};

// A file name's bytes (an argument, an environment variable, a line of the
// aliases file) as text. Qt decodes such bytes lossily and hands every name
// back to the system as UTF-8, so a name that is not valid UTF-8 would become
// another one: each byte outside valid UTF-8 becomes the lone surrogate
// U+DC80 + (byte - 0x80) instead, which no text read from UTF-8 holds (a "kept
// byte"), and encodeFileName() gives the bytes back.
QString decodeFileName(QByteArrayView bytes);

// The bytes of a name decodeFileName() made: each kept byte as itself, the
// rest in UTF-8. This is the name to hand to the system or to SQLite; Qt's
// own file classes would open another file when the name has kept bytes.
QByteArray encodeFileName(const QString &name);

// Whether `name` holds bytes decodeFileName() kept apart.
bool hasKeptBytes(const QString &name);

// `name` for messages and the screen: each kept byte as \xNN.
QString shownFileName(const QString &name);

// The "file:" URI by which SQLite opens `path` under its own bytes, given the
// driver's QSQLITE_OPEN_URI; the driver would hand the plain path over in UTF-8.
QString sqliteFileUri(const QString &path);

// Parses one value: a postgresql:// or postgres:// URL, anything else an SQLite
// path (made absolute against baseFolder, or the working folder when empty).
// Throws DatabaseError for a malformed URL; the message never holds the password.
DatabaseLocation
parseDatabaseValue(const QString &value,
                   DatabaseLocation::Source source = DatabaseLocation::Source::CommandLine,
                   const QString &baseFolder = {});

// The value of `alias` in an aliases file: lines "name=value", blank lines,
// '#'/';' comments and [section] headers ignored, the name compared without
// regard to case, the first line naming the alias counts. Nothing when the
// file or the line is missing, an empty text when the line gives no value;
// throws DatabaseError when the file exists but cannot be read.
std::optional<QString> readAliasesFile(const QString &aliasesFilePath, const QString &alias);

// The alias resolved from its inputs, first match wins: the --database value,
// the environment value, the aliases file, the default SQLite file. An empty
// command-line value means none was given (main refuses an empty --database
// before it gets here). An environment variable or an aliases line that is
// there but blank throws DatabaseError: only an input that is left out means
// the default database. A relative path from the aliases file is taken
// relative to the file's folder, so it does not depend on the working folder.
DatabaseLocation resolveDatabaseLocation(const QString &commandLineValue,
                                         const std::optional<QString> &environmentValue,
                                         const QString &aliasesFilePath,
                                         const QString &defaultDatabasePath);

// The same, with the real environment and the user's folders.
DatabaseLocation resolveDatabaseLocation(const QString &commandLineValue);

// "aliases.ini" in the user's configuration folder.
QString defaultAliasesFilePath();
// "kalvoran.sqlite" in the user's data folder; empty when the system has none.
QString defaultDatabasePath();
