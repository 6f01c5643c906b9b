#include "store/DatabaseLocation.h"

#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

using Source = DatabaseLocation::Source;

// "scheme://" at the start; Windows drive letters ("C:\") do not match.
const QRegularExpression &schemePattern()
{
    static const QRegularExpression re(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    return re;
}

// Parameters that would reveal a secret if they were shown.
bool isSecretParameter(const QString &key)
{
    return key.compare(u"password", Qt::CaseInsensitive) == 0 ||
           key.compare(u"sslpassword", Qt::CaseInsensitive) == 0;
}

// For messages about a URL that could not be parsed: a parsed location can
// rebuild its display text, but a broken one can only be cut down. The
// password may hold an unencoded '@', so the user part ends at the last '@'
// of the authority.
QString withoutSecrets(const QString &url)
{
    const qsizetype authorityStart = url.indexOf(u"://");
    if (authorityStart < 0)
        return url;
    qsizetype authorityEnd = url.size();
    for (QChar c : {u'/', u'?', u'#'}) {
        const qsizetype i = url.indexOf(c, authorityStart + 3);
        if (i >= 0 && i < authorityEnd)
            authorityEnd = i;
    }
    QString authority = url.mid(authorityStart + 3, authorityEnd - authorityStart - 3);
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0) {
        const qsizetype colon = authority.indexOf(u':');
        if (colon >= 0 && colon < at)
            authority.remove(colon, at - colon);
    }
    QString rest = url.mid(authorityEnd);
    const qsizetype queryStart = rest.indexOf(u'?');
    if (queryStart >= 0) {
        const qsizetype fragment = rest.indexOf(u'#', queryStart);
        const QString query =
            rest.mid(queryStart + 1, fragment < 0 ? -1 : fragment - queryStart - 1);
        QStringList kept;
        for (const QString &item : query.split(u'&', Qt::SkipEmptyParts)) {
            if (!isSecretParameter(item.section(u'=', 0, 0)))
                kept.append(item);
        }
        rest = rest.left(queryStart) + (kept.isEmpty() ? QString() : u'?' + kept.join(u'&')) +
               (fragment < 0 ? QString() : rest.mid(fragment));
    }
    return url.left(authorityStart + 3) + authority + rest;
}

// The length of the valid UTF-8 sequence at the start of `bytes`, 0 when
// there is none: no overlong forms, no surrogates, nothing above U+10FFFF.
qsizetype utf8SequenceLength(QByteArrayView bytes)
{
    const auto at = [&bytes](qsizetype i) { return i < bytes.size() ? uchar(bytes[i]) : 0; };
    const auto follows = [&at](qsizetype i, uchar low = 0x80, uchar high = 0xBF) {
        return at(i) >= low && at(i) <= high;
    };
    const uchar lead = at(0);
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return follows(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const bool second = lead == 0xE0   ? follows(1, 0xA0)
                            : lead == 0xED ? follows(1, 0x80, 0x9F)
                                           : follows(1);
        return second && follows(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const bool second = lead == 0xF0   ? follows(1, 0x90)
                            : lead == 0xF4 ? follows(1, 0x80, 0x8F)
                                           : follows(1);
        return second && follows(2) && follows(3) ? 4 : 0;
    }
    return 0;
}

// Whether name[i] is a byte decodeFileName() kept apart. The second half of a
// pair can look the same (U+1F480 is D83D DC80), but decodeFileName() never
// puts a kept byte right after the first half of a pair.
bool isKeptByteAt(QStringView name, qsizetype i)
{
    const char16_t c = name[i].unicode();
    return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && name[i - 1].isHighSurrogate());
}

DatabaseError badAddress(const QString &url, const QString &why)
{
    return DatabaseError(
        QStringLiteral("The database address %1 is not usable: %2").arg(withoutSecrets(url), why));
}

DatabaseLocation parsePostgresUrl(const QString &text, Source source)
{
    const QUrl url(text, QUrl::StrictMode);
    // QUrl's own error text repeats the whole URL, password included.
    if (!url.isValid())
        throw badAddress(text, QStringLiteral("it is not a valid URL"));
    DatabaseLocation location;
    location.kind = DatabaseLocation::Kind::PostgreSQL;
    location.source = source;
    location.userName = url.userName(QUrl::FullyDecoded);
    location.password = url.password(QUrl::FullyDecoded);
    location.host = url.host(QUrl::FullyDecoded);
    location.port = url.port();
    location.databaseName = url.path(QUrl::FullyDecoded).mid(1);

    // As in libpq, a parameter in the query overrides the same part of the URL.
    const auto items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto &[key, value] : items) {
        if (key == u"host") {
            location.host = value;
        } else if (key == u"port") {
            bool ok = false;
            location.port = value.toInt(&ok);
            if (!ok || location.port <= 0 || location.port > 65535)
                throw badAddress(
                    text, QStringLiteral("the port %1 is not a number from 1 to 65535").arg(value));
        } else if (key == u"dbname") {
            location.databaseName = value;
        } else if (key == u"user") {
            location.userName = value;
        } else if (key == u"password") {
            location.password = value;
        } else {
            // The driver turns ';' into the separator of its connection string.
            if (value.contains(u';'))
                throw badAddress(text,
                                 QStringLiteral("the parameter %1 contains a semicolon").arg(key));
            location.options.append({key, value});
        }
    }
    return location;
}

} // namespace

bool DatabaseLocation::carriesSecret() const
{
    return !password.isEmpty() || std::any_of(options.cbegin(), options.cend(), [](const auto &o) {
        return isSecretParameter(o.first);
    });
}

QString DatabaseLocation::displayName() const
{
    if (kind == Kind::SQLite)
        return shownFileName(path);

    const bool socketFolder = host.startsWith(u'/');
    QString text = QStringLiteral("postgresql://");
    if (!userName.isEmpty())
        text += QString::fromLatin1(QUrl::toPercentEncoding(userName)) + u'@';
    if (!socketFolder)
        text += host.contains(u':') ? u'[' + host + u']' : host;
    if (port != -1)
        text += u':' + QString::number(port);
    text += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(databaseName));

    QStringList query;
    if (socketFolder)
        query.append(QStringLiteral("host=") +
                     QString::fromLatin1(QUrl::toPercentEncoding(host, "/")));
    for (const auto &[key, value] : options) {
        if (!isSecretParameter(key))
            query.append(key + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value, "/")));
    }
    if (!query.isEmpty())
        text += u'?' + query.join(u'&');
    return text;
}

QString decodeFileName(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    if (QByteArrayView(text.toUtf8()) == bytes)
        return text;
    text.clear();
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = utf8SequenceLength(bytes.sliced(i));
        if (length == 0) {
            text += QChar(0xDC00 + uchar(bytes[i]));
            ++i;
        } else {
            text += QString::fromUtf8(bytes.sliced(i, length));
            i += length;
        }
    }
    return text;
}

QByteArray encodeFileName(const QString &name)
{
    QByteArray bytes;
    qsizetype textStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (!isKeptByteAt(name, i))
            continue;
        bytes += QStringView(name).sliced(textStart, i - textStart).toUtf8();
        bytes += char(name[i].unicode() - 0xDC00);
        textStart = i + 1;
    }
    return bytes + QStringView(name).sliced(textStart).toUtf8();
}

bool hasKeptBytes(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (isKeptByteAt(name, i))
            return true;
    }
    return false;
}

QString shownFileName(const QString &name)
{
    if (!hasKeptBytes(name))
        return QDir::toNativeSeparators(name);
    QString shown;
    for (qsizetype i = 0; i < name.size(); ++i)
        shown +=
            isKeptByteAt(name, i)
                ? QStringLiteral("\\x") + QString::number(name[i].unicode() - 0xDC00, 16).toUpper()
                : QString(name[i]);
    return QDir::toNativeSeparators(shown);
}

QString sqliteFileUri(const QString &path)
{
    // Encoded but for letters, digits, "-._~" and the separators, so that no
    // byte of the name is read as the start of SQLite's URI parameters ('?')
    // or of a fragment ('#'). An absolute path gets the empty authority, as a
    // path starting "//" would otherwise be taken for a host.
    const QByteArray encoded = encodeFileName(path).toPercentEncoding("/");
    return (path.startsWith(u'/') ? QStringLiteral("file://") : QStringLiteral("file:")) +
           QString::fromLatin1(encoded);
}

DatabaseLocation parseDatabaseValue(const QString &value, DatabaseLocation::Source source,
                                    const QString &baseFolder)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        throw DatabaseError(QStringLiteral("No database was given"));

    const auto scheme = schemePattern().match(text);
    if (scheme.hasMatch()) {
        const QString name = scheme.captured(1).toLower();
        if (name != u"postgresql" && name != u"postgres")
            throw badAddress(text, QStringLiteral("only file paths and postgresql:// URLs are "
                                                  "supported"));
        return parsePostgresUrl(text, source);
    }

    DatabaseLocation location;
    location.kind = DatabaseLocation::Kind::SQLite;
    location.source = source;
    const QDir base(baseFolder.isEmpty() ? QDir::currentPath() : baseFolder);
    location.path = QDir::cleanPath(base.absoluteFilePath(text));
    return location;
}

std::optional<QString> readAliasesFile(const QString &aliasesFilePath, const QString &alias)
{
    QFile file(aliasesFilePath);
    if (aliasesFilePath.isEmpty() || !file.exists())
        return std::nullopt;
    // A file that exists but cannot be read must not silently send the user
    // to another database.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw DatabaseError(
            QStringLiteral("Cannot read the aliases file %1: %2")
                .arg(QDir::toNativeSeparators(aliasesFilePath), file.errorString()));

    // The value is a file name, and keeps the bytes of one.
    QString text = decodeFileName(file.readAll());
    if (text.startsWith(QChar::ByteOrderMark))
        text.remove(0, 1);
    const auto lines = QStringView(text).split(u'\n');
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';') ||
            line.startsWith(u'['))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.left(equals).trimmed().compare(alias, Qt::CaseInsensitive) != 0)
            continue;
        QStringView value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
            value = value.mid(1, value.size() - 2).trimmed();
        return value.toString();
    }
    return std::nullopt;
}

DatabaseLocation resolveDatabaseLocation(const QString &commandLineValue,
                                         const std::optional<QString> &environmentValue,
                                         const QString &aliasesFilePath,
                                         const QString &defaultDatabasePath)
{
    // A blank input that is there is a mistake (a variable set from a script
    // that came out empty, a line still to be filled in); taking it for "not
    // given" would silently open the default database instead.
    const QString usage = QStringLiteral("; it must name an SQLite file or a postgresql:// URL, "
                                         "or be left out for the default design database");
    if (!commandLineValue.trimmed().isEmpty())
        return parseDatabaseValue(commandLineValue, Source::CommandLine);
    if (environmentValue) {
        if (environmentValue->trimmed().isEmpty())
            throw DatabaseError(QStringLiteral("The environment variable %1 is empty")
                                    .arg(QLatin1StringView(DatabaseEnvironmentVariable)) +
                                usage);
        return parseDatabaseValue(*environmentValue, Source::Environment);
    }
    if (const auto value = readAliasesFile(aliasesFilePath, DatabaseAlias)) {
        if (value->isEmpty())
            throw DatabaseError(QStringLiteral("The alias %1 in %2 is empty")
                                    .arg(DatabaseAlias, QDir::toNativeSeparators(aliasesFilePath)) +
                                usage);
        return parseDatabaseValue(*value, Source::AliasesFile,
                                  QFileInfo(aliasesFilePath).absolutePath());
    }

    if (defaultDatabasePath.isEmpty())
        throw DatabaseError(
            QStringLiteral("There is no data folder for the default design database"));
    DatabaseLocation location;
    location.kind = DatabaseLocation::Kind::SQLite;
    location.source = Source::Default;
    location.path = QDir::cleanPath(QFileInfo(defaultDatabasePath).absoluteFilePath());
    return location;
}

DatabaseLocation resolveDatabaseLocation(const QString &commandLineValue)
{
    const std::optional<QString> environmentValue =
        qEnvironmentVariableIsSet(DatabaseEnvironmentVariable)
            ? std::optional(decodeFileName(qgetenv(DatabaseEnvironmentVariable)))
            : std::nullopt;
    return resolveDatabaseLocation(commandLineValue, environmentValue, defaultAliasesFilePath(),
                                   defaultDatabasePath());
}

QString defaultAliasesFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/aliases.ini");
}

QString defaultDatabasePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/kalvoran.sqlite");
}
