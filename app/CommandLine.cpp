/*
 * Holds what the commands and the windows share on the command line: the --database option and its
 * checks, the usage and version texts, and the decoding and parsing of arguments. A headless
 * command passes argv through decodedArguments, lets parseCommandLine judge the result, and stops
 * with the status it returns, if there is one. Answers the user asked for go to standard output,
 * refusals and warnings to standard error. The one piece of state is the message handler that
 * dropQtMessages replaces.
 */
#include "app/CommandLine.h"

#include "model/ProgramIdentity.h"
#include "store/DatabaseLocation.h"
#include "store/StoreError.h"

#include <QSet>
#include <QTextStream>

namespace {

// The handler that was in place before fatalOnly, kept so that fatal messages can still be handed
// on. It is null until dropQtMessages has run.
QtMessageHandler qtHandler = nullptr;

void fatalOnly(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg)
        qtHandler(type, context, text);
}

} // namespace

void dropQtMessages()
{
    // To be called once per process: a second call would get fatalOnly itself back as the previous
    // handler, and a fatal message would then call it without end.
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

bool databaseOptionIsUsable(const QCommandLineParser &parser)
{
    // An option that is not given passes. One given as blanks counts as empty, because the value
    // is trimmed before the test.
    if (!parser.isSet(databaseOption()) || !parser.value(databaseOption()).trimmed().isEmpty())
        return true;
    QTextStream(stderr) << "The --database value is empty; it must name an SQLite file or a "
                           "postgresql:// URL, or be left out for the default design database\n";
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
    // argv[0] is kept as the first entry, since QCommandLineParser::parse skips the program's name
    // there.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(decodeFileName(argv[i]));
    return arguments;
}

QString versionText()
{
    // The three values go into one arg() call, so a percent sign in the title is not taken for a
    // place marker.
    return QStringLiteral("zentrovar %1 (%2 %3)\n")
        .arg(QStringLiteral(ZENTROVAR_VERSION), applicationTitle(), programVersionText());
}

QString usageText()
{
    QString text = QStringLiteral(
        "Usage: zentrovar [--database DATABASE] [--no-splash] [--from-menu]\n"
        "       zentrovar COMMAND [OPTIONS]\n"
        "\n"
        "Design tool for combat walkers. Without a command it opens the design windows.\n"
        "\n"
        "Commands:\n");
    // Names are padded to 10 columns, so "check" gets five blanks after it; a longer name is not
    // cut but pushes its summary right.
    for (const Command &command : commands())
        text += QStringLiteral("  %1%2\n")
                    .arg(QString::fromLatin1(command.name).leftJustified(10),
                         QString::fromLatin1(command.summary));
    text += QStringLiteral(
        "\n"
        "Options:\n"
        "  --database DATABASE  The design database: an SQLite file or a postgresql:// URL\n"
        "                       (default: $KALVORANDB, the KalvoranDB alias, or the\n"
        "                       program's own database)\n"
        "  --no-splash          Start without the title window\n"
        "  --from-menu          Keep the simulator's file Kalvoran.INI in the program's\n"
        "                       data folder, not in the working folder's parent (how the\n"
        "                       menu entry starts the program)\n"
        "  -h, --help           Show this help and exit\n"
        "  -v, --version        Show the version and exit\n"
        "\n"
        "Run 'zentrovar COMMAND --help' for the options of a command.\n"
        "Exit status: 0 on success, 1 when the work failed, 2 for a usage error.\n");
    return text;
}

std::optional<int> parseCommandLine(QCommandLineParser &parser, const QStringList &arguments,
                                    int maxPositional)
{
    const QCommandLineOption help = parser.addHelpOption();
    QString problem;
    // parse() leaves the decision here, where process() would end the program itself. Since errors
    // come first, --help beside an unknown option still gives the error.
    if (!parser.parse(arguments))
        problem = parser.errorText();
    else if (parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText();
        // The command's own name is the extra 1. With maxPositional 1, "init-db a.db b.db" has
        // three positional arguments, more than 2, and the message names at(2), "b.db".
        return 0;
    } else if (parser.positionalArguments().size() > 1 + maxPositional)
        problem = QStringLiteral("Unexpected argument '%1'.")
                      .arg(parser.positionalArguments().at(1 + maxPositional));
    if (problem.isEmpty())
        return std::nullopt;
    QTextStream(stderr) << problem << "\n\n" << parser.helpText();
    return ExitUsage;
}

QStringList withoutQtOptions(const QStringList &arguments)
{
    // The options QGuiApplication and QApplication document; those in the
    // first set take a value as the next argument.
    static const QSet<QString> withValue{
        QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"),   QStringLiteral("qwindowtitle"),
        QStringLiteral("session"),       QStringLiteral("display"),
        QStringLiteral("geometry"),      QStringLiteral("style"),
        QStringLiteral("stylesheet"),    QStringLiteral("title"),
    };
    static const QSet<QString> flags{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                     QStringLiteral("nograb"), QStringLiteral("dograb")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (i == 0 || !argument.startsWith(u'-') || argument == QStringLiteral("--")) {
            kept.append(argument);
            continue;
        }
        // One or two dashes are treated alike, and a value after "=" is cut off before the name is
        // looked up: "--platform=offscreen" is looked up as "platform".
        QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
        const qsizetype equals = name.indexOf(u'=');
        const bool valueAttached = equals >= 0;
        if (valueAttached)
            name.truncate(equals);
        if (flags.contains(name))
            continue;
        if (withValue.contains(name)) {
            // Skips the value too: "-platform offscreen" drops both arguments. If the value is
            // missing at the end, the loop just ends.
            if (!valueAttached)
                ++i;
            continue;
        }
        // Whatever is not Qt's stays, misspelt options included, so that the parser can still
        // refuse them.
        kept.append(argument);
    }
    return kept;
}
