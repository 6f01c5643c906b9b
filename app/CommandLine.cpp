#include "app/CommandLine.h"

#include "model/ProgramIdentity.h"
#include "store/DatabaseLocation.h"
#include "store/StoreError.h"

#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace {

QtMessageHandler qtHandler = nullptr;

// The options QGuiApplication and QApplication document; those in the first
// set take a value as the next argument.
const QSet<QString> &qtOptionsWithValue()
{
    static const QSet<QString> names{
        QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"),   QStringLiteral("qwindowtitle"),
        QStringLiteral("session"),       QStringLiteral("display"),
        QStringLiteral("geometry"),      QStringLiteral("style"),
        QStringLiteral("stylesheet"),    QStringLiteral("title"),
    };
    return names;
}

const QSet<QString> &qtFlags()
{
    static const QSet<QString> names{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                     QStringLiteral("nograb"), QStringLiteral("dograb")};
    return names;
}

// An option as the command line gives it: its name without the dashes, and
// whether its value came with it (`--name=value`).
struct GivenOption {
    QString name;
    bool isLong = false;
    bool valueAttached = false;
};

std::optional<GivenOption> givenOption(const QString &argument)
{
    if (argument.size() < 2 || !argument.startsWith(u'-') || argument == QStringLiteral("--"))
        return std::nullopt;
    GivenOption option;
    option.isLong = argument.startsWith(QStringLiteral("--"));
    option.name = argument.mid(option.isLong ? 2 : 1);
    const qsizetype equals = option.name.indexOf(u'=');
    option.valueAttached = equals >= 0;
    if (option.valueAttached)
        option.name.truncate(equals);
    return option;
}

void fatalOnly(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        qtHandler(type, context, text);
}

} // namespace

void dropQtMessages()
{
    qtHandler = qInstallMessageHandler(fatalOnly);
}

const QCommandLineOption &databaseOption()
{
    static const QCommandLineOption option(
        QStringLiteral("database"),
        QStringLiteral("Design database: an SQLite file or a postgresql:// URL."),
        QStringLiteral("value"));
    return option;
}

void printError(const QString &message)
{
    QTextStream(stderr) << "zentrovar: " << message << '\n';
}

int usageError(const QString &problem, const QString &command)
{
    printError(problem);
    QTextStream(stderr) << "Try 'zentrovar " << (command.isEmpty() ? QString() : command + u' ')
                        << "--help'.\n";
    return ExitUsage;
}

bool databaseOptionIsUsable(const QCommandLineParser &parser, const QString &command)
{
    if (!parser.isSet(databaseOption()) || !parser.value(databaseOption()).trimmed().isEmpty())
        return true;
    usageError(QStringLiteral("The --database value is empty; it must name an SQLite file or a "
                              "postgresql:// URL, or be left out for the default design database"),
               command);
    return false;
}

void warnOfPasswordIn(const QString &value)
{
    try {
        if (!parseDatabaseValue(value).carriesSecret())
            return;
    } catch (const StoreError &) {
        // A URL that does not parse is refused at once, with its own message.
        return;
    }
    QTextStream(stderr) << "Warning: the password in the database URL can be read by other "
                           "users of this computer; keep it in ~/.pgpass instead.\n";
}

QStringList decodedArguments(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(decodeFileName(argv[i]));
    return arguments;
}

QString versionText()
{
    return QStringLiteral("zentrovar %1 (%2 %3)\n")
        .arg(QStringLiteral(ZENTROVAR_VERSION), applicationTitle(), programVersionText());
}

std::optional<qsizetype> commandPosition(const QStringList &arguments)
{
    // Every option that takes a value, whoever takes it: a value is never the
    // command, even before the name of the command whose option it is.
    QSet<QString> withValue;
    const auto addValueOptions = [&withValue](const QList<QCommandLineOption> &options) {
        for (const QCommandLineOption &option : options) {
            if (!option.valueName().isEmpty())
                withValue.unite(QSet<QString>(option.names().cbegin(), option.names().cend()));
        }
    };
    addValueOptions(windowOptions());
    for (const Command &command : commands())
        addValueOptions(command.options());
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--"))
            return i + 1 < arguments.size() ? std::optional(i + 1) : std::nullopt;
        const std::optional<GivenOption> option = givenOption(arguments[i]);
        if (!option)
            return i;
        // Qt takes its own with one dash or two; ours have two, or one before
        // a single letter.
        const bool ours = option->isLong || option->name.size() == 1;
        const bool takesValue = qtOptionsWithValue().contains(option->name) ||
                                (ours && withValue.contains(option->name));
        if (takesValue && !option->valueAttached)
            ++i;
    }
    return std::nullopt;
}

QString usageText()
{
    QString text = QStringLiteral(
        "Usage: zentrovar [OPTIONS]\n"
        "       zentrovar [OPTIONS] COMMAND [OPTIONS]\n"
        "\n"
        "Design tool for combat walkers. Without a command it opens the design windows.\n"
        "\n"
        "Commands:\n");
    for (const Command &command : commands())
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(command.name).leftJustified(10),
                         QString::fromLatin1(command.summary));
    text += QStringLiteral("\nOptions:\n");
    const QList<QCommandLineOption> options =
        windowOptions() + QList<QCommandLineOption>{
                              {{QStringLiteral("h"), QStringLiteral("help")},
                               QStringLiteral("Show this help and exit")},
                              {{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version and exit")},
                          };
    for (const QCommandLineOption &option : options) {
        QStringList names;
        for (const QString &name : option.names())
            names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
        QString given = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            given += u' ' + option.valueName();
        const QString indent(23, u' ');
        text += QStringLiteral("  ") + given.leftJustified(20) + u' ' +
                option.description().split(u'\n').join(u'\n' + indent) + u'\n';
    }
    text += QStringLiteral(
        "\n"
        "A command takes the options it lists in 'zentrovar COMMAND --help', before or\n"
        "after its name.\n"
        "Exit status: 0 on success, 1 when the work failed, 2 for a usage error.\n");
    return text;
}

std::optional<int> parseCommandLine(QCommandLineParser &parser, const QStringList &arguments,
                                    int maxPositional)
{
    const QCommandLineOption help = parser.addHelpOption();
    const QString command = arguments.value(1);
    if (!parser.parse(arguments))
        return usageError(parser.errorText(), command);
    if (parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText();
        return 0;
    }
    if (parser.positionalArguments().size() > 1 + maxPositional)
        return usageError(QStringLiteral("Unexpected argument '%1'.")
                              .arg(parser.positionalArguments().at(1 + maxPositional)),
                          command);
    return std::nullopt;
}

QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const std::optional<GivenOption> option = i == 0 ? std::nullopt : givenOption(arguments[i]);
        if (!option) {
            kept.append(arguments[i]);
            continue;
        }
        if (qtFlags().contains(option->name))
            continue;
        if (qtOptionsWithValue().contains(option->name)) {
            if (!option->valueAttached)
                ++i;
            continue;
        }
        kept.append(arguments[i]);
    }
    return kept;
}

bool choosesQtPlatform(const QStringList &arguments)
{
    return std::any_of(arguments.cbegin(), arguments.cend(), [](const QString &argument) {
        const std::optional<GivenOption> option = givenOption(argument);
        return option && option->name == QStringLiteral("platform");
    });
}
