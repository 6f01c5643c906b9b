// Start-up timed from outside, as whole processes: from the moment the probe
// starts the program to the last image it puts on its main window before the
// window stays still, which is the first design drawn. Beside it,
// in the same run and on the same display, the yardstick (a main window with
// one label) is started the same way, pair by pair, so the ratio holds
// whatever the machine's load.
//
// The probe listens on the root window for every window made, and asks
// XDamage about each before it can be mapped, so no image of the start is
// missed. A start ends once nothing was drawn for the settling time. On the
// process's largest shown window, "shown" is then the last rectangle drawn
// outside the design list, which is the first design drawn; "still" the last
// rectangle of all; "first" the first image and "mapped" when the window
// manager showed the window. The two differ on a large database: the list
// reads the rest of its keys from the event loop after the first design
// showed, and each batch redraws the list's rows and scroll bar. The list is
// where the form puts it at the 11-pixel font, which the probe gives both
// programs (QT_FONT_DPI, as the click probe does): below the menu bar, 120
// pixels high, across the window's width.
//
// The program runs with --no-splash: the title window waits for a click or
// its timer and adds nothing the code could cut. Run it on an Xvfb display
// with a window manager (README, "Measured speed").
#include "bench/DesignFixtures.h"
#include "store/SimulatorConfig.h"
#include "store/StarterData.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTextStream>

// After Qt's headers: the X11 ones define Bool, Status and others as macros.
#include "bench/xlatency/XProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <sys/prctl.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

using namespace xprobe;

struct Start {
    double mapped = -1;
    double first = -1;
    double shown = -1;
    double still = -1;
    int rectangles = 0;
};

// The design list's rows, headers and scroll bars in a main window of this
// width at the 11-pixel font: the form's DBGrid1 (4,36, 120 high) below the
// 19-pixel menu bar, stretched across the window.
QRect designListArea(int windowWidth)
{
    return QRect(4, 54, windowWidth - 16, 122);
}

class StartWatch {
public:
    StartWatch()
    {
        // Windows come and go while a program starts: one gone between its
        // creation and the probe's question is no failure.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        int errorBase = 0;
        m_ok = XDamageQueryExtension(m_display, &m_damageEvent, &errorBase);
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    }
    ~StartWatch()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    StartWatch(const StartWatch &) = delete;
    StartWatch &operator=(const StartWatch &) = delete;

    bool ok() const { return m_display && m_ok; }

    // Whatever is still queued from the windows of the last start.
    void drain()
    {
        XSync(m_display, False);
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }

    // Runs one start: `started` is when the process was asked for, `pid`
    // its id once known. Ends once nothing was drawn for quietMs after the
    // first image, or at limitMs.
    Start watch(Clock::time_point started, qint64 pid, int quietMs, int limitMs, bool verbose)
    {
        std::vector<Drawn> drawn;
        std::map<Window, Clock::time_point> mapped;
        const Clock::time_point limit = started + std::chrono::milliseconds(limitMs);
        std::optional<Clock::time_point> quietUntil;
        for (;;) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                const Clock::time_point now = Clock::now();
                if (event.type == CreateNotify) {
                    XDamageCreate(m_display, event.xcreatewindow.window,
                                  XDamageReportRawRectangles);
                    // Its own map, not that of the frame the window manager
                    // puts around it.
                    XSelectInput(m_display, event.xcreatewindow.window, StructureNotifyMask);
                } else if (event.type == MapNotify) {
                    mapped.emplace(event.xmap.window, now);
                } else if (event.type == m_damageEvent + XDamageNotify) {
                    const auto &notify = reinterpret_cast<const XDamageNotifyEvent &>(event);
                    drawn.push_back({notify.drawable, notify.area, now});
                    XDamageSubtract(m_display, notify.damage, None, None);
                    quietUntil = now + std::chrono::milliseconds(quietMs);
                }
            }
            const Clock::time_point now = Clock::now();
            if ((quietUntil && now >= *quietUntil) || now >= limit)
                break;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            const Clock::time_point until = quietUntil ? std::min(*quietUntil, limit) : limit;
            poll(&fd, 1,
                 int(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) +
                     1);
        }

        Start start;
        const std::optional<Window> window = largestShownWindow(pid);
        if (!window)
            return start;
        if (const auto it = mapped.find(*window); it != mapped.end())
            start.mapped = millisecondsBetween(started, it->second);
        XWindowAttributes attributes;
        XGetWindowAttributes(m_display, *window, &attributes);
        const QRect list = designListArea(attributes.width);
        for (const Drawn &d : drawn) {
            if (d.window != *window)
                continue;
            const double at = millisecondsBetween(started, d.at);
            const QRect area(d.area.x, d.area.y, d.area.width, d.area.height);
            const bool inList = list.contains(area);
            if (verbose)
                std::fprintf(stderr, "    %8.2f ms %dx%d+%d+%d%s\n", at, d.area.width,
                             d.area.height, d.area.x, d.area.y, inList ? " (list)" : "");
            if (start.first < 0)
                start.first = at;
            if (!inList)
                start.shown = at;
            start.still = at;
            ++start.rectangles;
        }
        return start;
    }

private:
    // Qt also makes a hidden leader window of 1x1; the main window is the
    // largest one the process shows.
    std::optional<Window> largestShownWindow(qint64 pid)
    {
        std::optional<Window> best;
        long bestArea = 0;
        visitWindows(m_display, DefaultRootWindow(m_display), [&](Window window) {
            if (propertyCardinal(m_display, window, m_pidAtom) != pid)
                return;
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, window, &attributes) ||
                attributes.map_state != IsViewable)
                return;
            const long area = long(attributes.width) * attributes.height;
            if (area > bestArea) {
                bestArea = area;
                best = window;
            }
        });
        return best;
    }

    Display *m_display = nullptr;
    bool m_ok = false;
    int m_damageEvent = 0;
    Atom m_pidAtom = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the program's start, as whole processes, against a main window "
                       "with one label."));
    parser.addHelpOption();
    const QCommandLineOption programOption(
        QStringLiteral("program"), QStringLiteral("The zentrovar executable."),
        QStringLiteral("path"), QStringLiteral(ZENTROVAR_PROGRAM));
    const QCommandLineOption yardstickOption(
        QStringLiteral("yardstick"), QStringLiteral("The yardstick executable."),
        QStringLiteral("path"), QStringLiteral(XSTARTUP_YARDSTICK));
    const QCommandLineOption startsOption(QStringLiteral("starts"),
                                          QStringLiteral("Pairs of starts per case (default 21)."),
                                          QStringLiteral("count"), QStringLiteral("21"));
    const QCommandLineOption quietOption(
        QStringLiteral("quiet"),
        QStringLiteral("Milliseconds without drawing that end a start (default 500)."),
        QStringLiteral("ms"), QStringLiteral("500"));
    const QCommandLineOption millionOption(
        QStringLiteral("million"),
        QStringLiteral("Adds the case of 1,000,000 generated designs (made first, not timed)."));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("A design database to start on instead of the cases."),
        QStringLiteral("path"));
    const QCommandLineOption verboseOption(
        QStringLiteral("verbose"),
        QStringLiteral("Every rectangle drawn on the main windows, on stderr."));
    parser.addOptions({programOption, yardstickOption, startsOption, quietOption, millionOption,
                       databaseOption, verboseOption});
    parser.process(app);
    QTextStream out(stdout);

    StartWatch x;
    if (!x.ok()) {
        out << "xstartup: no display with the DAMAGE extension (DISPLAY="
            << qEnvironmentVariable("DISPLAY") << ")\n";
        return 2;
    }
    const int starts = parser.value(startsOption).toInt();
    const int quietMs = parser.value(quietOption).toInt();
    const bool verbose = parser.isSet(verboseOption);

    // Both programs start as a new user does: no stored window places, the
    // same home, fonts and platform.
    QTemporaryDir home;
    QDir(home.path()).mkdir(QStringLiteral("work"));
    // The program asks about a missing simulator file with a message box.
    CreateDefaultConfig(home.filePath(QStringLiteral("Kalvoran.INI")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    QDir(home.path()).mkdir(QStringLiteral("run"));
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Qt's default 9-point font is 11 pixels at 88 dots per inch: the form's.
    environment.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("88"));
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));

    struct Case {
        QString name;
        QString database;
    };
    std::vector<Case> cases;
    if (parser.isSet(databaseOption)) {
        cases.push_back({parser.value(databaseOption), parser.value(databaseOption)});
    } else {
        const QString starter = home.filePath(QStringLiteral("designs.sqlite"));
        initDatabase(starter);
        cases.push_back({QStringLiteral("10 designs"), starter});
        if (parser.isSet(millionOption)) {
            out << "making 1,000,000 designs...\n";
            out.flush();
            cases.push_back({QStringLiteral("1,000,000 designs"), millionDesigns().path()});
        }
    }

    const auto timeStart = [&](const QString &path, const QStringList &arguments) {
        x.drain();
        QProcess process;
        process.setProcessEnvironment(environment);
        // The program keeps the simulator's file in the working folder's
        // parent: the home folder, where it already is.
        process.setWorkingDirectory(home.filePath(QStringLiteral("work")));
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A probe stopped half-way must not leave windows behind.
        process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        const Clock::time_point started = Clock::now();
        process.start(path, arguments);
        process.waitForStarted();
        const Start start = x.watch(started, process.processId(), quietMs, 20000, verbose);
        process.kill();
        process.waitForFinished();
        return start;
    };

    const QString program = parser.value(programOption);
    const QString yardstick = parser.value(yardstickOption);
    out << starts
        << " starts each, interleaved with the yardstick's; times from the start of "
           "the process, medians (p90):\n";
    bool ok = true;
    for (const Case &c : cases) {
        const QStringList arguments{QStringLiteral("--no-splash"), QStringLiteral("--database"),
                                    c.database};
        // Once each beforehand: the file system's caches warm for both.
        timeStart(yardstick, {});
        timeStart(program, arguments);
        std::vector<Start> programStarts;
        std::vector<Start> yardstickStarts;
        for (int i = 0; i < starts; ++i) {
            // The order turns every pair, so neither always follows the other.
            if (i % 2) {
                programStarts.push_back(timeStart(program, arguments));
                yardstickStarts.push_back(timeStart(yardstick, {}));
            } else {
                yardstickStarts.push_back(timeStart(yardstick, {}));
                programStarts.push_back(timeStart(program, arguments));
            }
            if (verbose)
                std::fprintf(stderr, "  pair %d: program %.2f ms (still %.2f), yardstick %.2f ms\n",
                             i, programStarts.back().shown, programStarts.back().still,
                             yardstickStarts.back().shown);
        }
        const auto missing = [](const std::vector<Start> &list) {
            return std::any_of(list.begin(), list.end(),
                               [](const Start &start) { return start.shown < 0; });
        };
        if (missing(programStarts) || missing(yardstickStarts)) {
            out << "  " << c.name << ": a window did not show or drew nothing\n";
            ok = false;
            continue;
        }
        const auto line = [&](const char *what, const std::vector<Start> &list) {
            out << QStringLiteral("  %1 %2: shown %3 ms (p90 %4), still %5 ms, first image "
                                  "%6 ms, mapped %7 ms, %8 rectangles\n")
                       .arg(c.name, -17)
                       .arg(QString::fromLatin1(what), -9)
                       .arg(median(pick(list, &Start::shown)), 0, 'f', 1)
                       .arg(percentile(pick(list, &Start::shown), 0.9), 0, 'f', 1)
                       .arg(median(pick(list, &Start::still)), 0, 'f', 1)
                       .arg(median(pick(list, &Start::first)), 0, 'f', 1)
                       .arg(median(pick(list, &Start::mapped)), 0, 'f', 1)
                       .arg(list.back().rectangles);
        };
        line("program", programStarts);
        line("yardstick", yardstickStarts);
        const double yardstickShown = median(pick(yardstickStarts, &Start::shown));
        out << QStringLiteral("  %1 ratio (medians): shown %2x, still %3x\n")
                   .arg(c.name, -17)
                   .arg(median(pick(programStarts, &Start::shown)) / yardstickShown, 0, 'f', 2)
                   .arg(median(pick(programStarts, &Start::still)) / yardstickShown, 0, 'f', 2);
        out.flush();
    }
    return ok ? 0 : 1;
}
