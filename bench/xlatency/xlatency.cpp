// A real click timed from outside the program: the probe sends the mouse
// button through XTest, as the display server would from a hand, and waits
// for the window's pixels to change, which XDamage reports for every image
// the program puts on its window. Beside it, in the same run and on the same
// display, the yardstick (one Qt push button whose click changes its text)
// is clicked the same way, pair by pair, so the ratio holds whatever the
// machine's load.
//
// Each click is: the pointer moves onto the target and the hover's repaint
// settles; the button goes down (the window manager activates the window
// and the button draws itself pressed) and that settles; the button comes up
// and the clock starts. "first" is the first damage after that, "done" the
// last before the window stays quiet for the settling time: what the user
// waits for. The damaged area is the sum of the rectangles drawn, against
// the window's area.
//
// Run it on an Xvfb display with a window manager (README, "Measured
// speed"). The targets are points of the main window's form at the 11-pixel
// font; the probe runs the program at that font (QT_FONT_DPI) and checks that
// a press repaints a rectangle of the target's size before it times anything.
#include "store/SimulatorConfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

// After Qt's headers: the X11 ones define Bool, Status and others as macros.
#include "bench/xlatency/XProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <sys/prctl.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using namespace xprobe;

class XSession {
public:
    XSession()
    {
        // Windows come and go while the programs start: a window gone between
        // listing it and reading its properties is no failure.
        XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        m_ok = XDamageQueryExtension(m_display, &m_damageEvent, &errorBase) &&
               XTestQueryExtension(m_display, &errorBase, &errorBase, &major, &minor);
    }
    ~XSession()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    bool ok() const { return m_display && m_ok; }

    // The largest shown window of the process: Qt also makes a hidden
    // leader window, and the program hides its other windows at start.
    std::optional<Window> windowOf(qint64 pid, int waitMs)
    {
        const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(waitMs);
        while (Clock::now() < until) {
            std::optional<Window> best;
            long bestArea = 0;
            visitWindows(m_display, DefaultRootWindow(m_display), [&](Window window) {
                if (propertyCardinal(m_display, window, pidAtom) != pid)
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
            if (best)
                return best;
            QThread::msleep(50);
        }
        return std::nullopt;
    }

    void watch(Window window) { XDamageCreate(m_display, window, XDamageReportRawRectangles); }

    QRect geometry(Window window)
    {
        XWindowAttributes attributes;
        XGetWindowAttributes(m_display, window, &attributes);
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y,
                              &child);
        return QRect(x, y, attributes.width, attributes.height);
    }

    void moveTo(QPoint point)
    {
        XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
        XFlush(m_display);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(m_display, 1, down ? True : False, CurrentTime);
        XFlush(m_display);
    }

    // What was drawn until nothing was for quietMs (or limitMs passed).
    std::vector<Drawn> settle(int quietMs, int limitMs = 3000)
    {
        std::vector<Drawn> drawn;
        const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(limitMs);
        Clock::time_point quietUntil = Clock::now() + std::chrono::milliseconds(quietMs);
        for (;;) {
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type != m_damageEvent + XDamageNotify)
                    continue;
                const auto &notify = reinterpret_cast<const XDamageNotifyEvent &>(event);
                const Clock::time_point now = Clock::now();
                drawn.push_back({notify.drawable, notify.area, now});
                XDamageSubtract(m_display, notify.damage, None, None);
                quietUntil = now + std::chrono::milliseconds(quietMs);
            }
            const Clock::time_point now = Clock::now();
            if (now >= quietUntil || now >= limit)
                return drawn;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            const int wait = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::min(quietUntil, limit) - now)
                                     .count()) +
                             1;
            poll(&fd, 1, wait);
        }
    }

private:
    Display *m_display = nullptr;
    bool m_ok = false;
    int m_damageEvent = 0;
};

// A point to click in a window, and the size of what a press there repaints.
struct Target {
    const char *name;
    QPoint point;
    QSize pressed;
};

struct Click {
    double first = 0;
    double done = 0;
    double share = 0;
};

class Probe {
public:
    Probe(XSession &x, int quietMs, bool verbose) : m_x(x), m_quietMs(quietMs), m_verbose(verbose)
    {
    }

    // Checks that a press at the target repaints what it should, and
    // clicks it once.
    bool aim(Window window, const Target &target, QTextStream &out)
    {
        const QRect frame = m_x.geometry(window);
        m_x.moveTo(frame.topLeft() + target.point);
        m_x.settle(m_quietMs);
        m_x.button(true);
        const std::vector<Drawn> pressed = m_x.settle(m_quietMs);
        m_x.button(false);
        m_x.settle(m_quietMs);
        for (const Drawn &drawn : pressed) {
            const QRect area(drawn.area.x, drawn.area.y, drawn.area.width, drawn.area.height);
            // A navigator's buttons share its width, so one may be a
            // pixel wider than another.
            if (drawn.window == window && area.contains(target.point) &&
                std::abs(area.width() - target.pressed.width()) <= 2 &&
                std::abs(area.height() - target.pressed.height()) <= 2) {
                out << "  " << target.name << ": pressed " << area.width() << "x" << area.height()
                    << " at " << area.x() << "," << area.y() << "\n";
                return true;
            }
        }
        out << "  " << target.name << ": a press at " << target.point.x() << "," << target.point.y()
            << " repainted no " << target.pressed.width() << "x" << target.pressed.height()
            << " rectangle there; it repainted:";
        for (const Drawn &drawn : pressed)
            out << " " << drawn.area.width << "x" << drawn.area.height << "+" << drawn.area.x << "+"
                << drawn.area.y;
        out << "\n";
        return false;
    }

    Click click(Window window, QPoint point)
    {
        const QRect frame = m_x.geometry(window);
        m_x.moveTo(frame.topLeft() + point);
        m_x.settle(m_quietMs);
        m_x.button(true);
        m_x.settle(m_quietMs);
        m_x.button(false);
        const Clock::time_point sent = Clock::now();
        const std::vector<Drawn> drawn = m_x.settle(m_quietMs);
        Click click;
        double area = 0;
        bool seen = false;
        for (const Drawn &d : drawn) {
            if (d.window != window)
                continue;
            if (m_verbose)
                std::fprintf(stderr, "    %7.2f ms %dx%d+%d+%d\n", millisecondsBetween(sent, d.at),
                             d.area.width, d.area.height, d.area.x, d.area.y);
            if (!seen)
                click.first = millisecondsBetween(sent, d.at);
            seen = true;
            click.done = millisecondsBetween(sent, d.at);
            area += double(d.area.width) * d.area.height;
        }
        click.share = area / (double(frame.width()) * frame.height());
        if (!seen)
            click.first = click.done = -1;
        return click;
    }

private:
    XSession &m_x;
    int m_quietMs;
    bool m_verbose;
};

struct Series {
    QString name;
    std::vector<Click> program;
    std::vector<Click> yardstick;
};

void report(QTextStream &out, const Series &series)
{
    const auto line = [&](const char *what, const std::vector<Click> &clicks) {
        out << QStringLiteral("  %1 %2: done median %3 ms (p90 %4, max %5), first %6 ms, "
                              "area %7 % of the window\n")
                   .arg(series.name, -10)
                   .arg(QString::fromLatin1(what), -9)
                   .arg(median(pick(clicks, &Click::done)), 0, 'f', 2)
                   .arg(percentile(pick(clicks, &Click::done), 0.9), 0, 'f', 2)
                   .arg(percentile(pick(clicks, &Click::done), 1.0), 0, 'f', 2)
                   .arg(median(pick(clicks, &Click::first)), 0, 'f', 2)
                   .arg(100 * median(pick(clicks, &Click::share)), 0, 'f', 1);
    };
    line("program", series.program);
    line("yardstick", series.yardstick);
    out << QStringLiteral("  %1 ratio (done medians): %2x\n")
               .arg(series.name, -10)
               .arg(median(pick(series.program, &Click::done)) /
                        median(pick(series.yardstick, &Click::done)),
                    0, 'f', 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times real clicks on the main window against a plain Qt button."));
    parser.addHelpOption();
    const QCommandLineOption programOption(
        QStringLiteral("program"), QStringLiteral("The zentrovar executable."),
        QStringLiteral("path"), QStringLiteral(ZENTROVAR_PROGRAM));
    const QCommandLineOption yardstickOption(
        QStringLiteral("yardstick"), QStringLiteral("The yardstick executable."),
        QStringLiteral("path"), QStringLiteral(XLATENCY_YARDSTICK));
    const QCommandLineOption clicksOption(QStringLiteral("clicks"),
                                          QStringLiteral("Clicks per series (default 100)."),
                                          QStringLiteral("count"), QStringLiteral("100"));
    const QCommandLineOption quietOption(
        QStringLiteral("quiet"),
        QStringLiteral("Milliseconds without drawing that end a click (default 60)."),
        QStringLiteral("ms"), QStringLiteral("60"));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("A design database to click through instead of the starter designs "
                       "(it needs two)."),
        QStringLiteral("path"));
    const QCommandLineOption verboseOption(
        QStringLiteral("verbose"), QStringLiteral("Every rectangle each click drew, on stderr."));
    parser.addOptions(
        {programOption, yardstickOption, clicksOption, quietOption, databaseOption, verboseOption});
    parser.process(app);
    QTextStream out(stdout);

    XSession x;
    if (!x.ok()) {
        out << "xlatency: no display with the XTest and DAMAGE extensions (DISPLAY="
            << qEnvironmentVariable("DISPLAY") << ")\n";
        return 2;
    }
    const int clicks = parser.value(clicksOption).toInt();
    const int quietMs = parser.value(quietOption).toInt();

    // Both programs start afresh: no stored window places, the form's font.
    QTemporaryDir home;
    QDir(home.path()).mkdir(QStringLiteral("work"));
    // The program asks about a missing simulator file with a message box.
    CreateDefaultConfig(home.filePath(QStringLiteral("Kalvoran.INI")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Qt's default 9-point font is 11 pixels at 88 dots per inch.
    environment.insert(QStringLiteral("QT_FONT_DPI"), QStringLiteral("88"));
    environment.remove(QStringLiteral("QT_SCALE_FACTOR"));

    // The starter designs: generated ones with items the catalogue lacks
    // would stop the clicks at a message box.
    QString database = parser.value(databaseOption);
    if (database.isEmpty()) {
        database = home.filePath(QStringLiteral("designs.sqlite"));
        if (QProcess::execute(parser.value(programOption), {QStringLiteral("init-db"), database}) !=
            0) {
            out << "xlatency: init-db failed\n";
            return 1;
        }
    }

    const auto start = [&](const QString &path, const QStringList &arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        // The program keeps the simulator's file in the working folder's
        // parent: the home folder, where it already is.
        process->setWorkingDirectory(home.filePath(QStringLiteral("work")));
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A probe stopped half-way must not leave windows behind that the
        // next run would click.
        process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process->start(path, arguments);
        process->waitForStarted();
        return process;
    };
    const auto stop = [](QProcess &process) {
        process.kill();
        process.waitForFinished();
    };

    auto yardstick = start(parser.value(yardstickOption), {});
    auto program = start(parser.value(programOption),
                         {QStringLiteral("--no-splash"), QStringLiteral("--database"), database});
    const std::optional<Window> yardstickWindow = x.windowOf(yardstick->processId(), 10000);
    const std::optional<Window> programWindow = x.windowOf(program->processId(), 20000);
    if (!yardstickWindow || !programWindow) {
        out << "xlatency: a window did not show\n";
        stop(*yardstick);
        stop(*program);
        return 1;
    }
    x.watch(*yardstickWindow);
    x.watch(*programWindow);
    x.settle(1000, 10000);

    const QRect yardstickFrame = x.geometry(*yardstickWindow);
    const QRect programFrame = x.geometry(*programWindow);
    out << "program window " << programFrame.width() << "x" << programFrame.height() << " at "
        << programFrame.x() << "," << programFrame.y() << "; yardstick " << yardstickFrame.width()
        << "x" << yardstickFrame.height() << " at " << yardstickFrame.x() << ","
        << yardstickFrame.y() << "\n";
    if (programFrame.intersects(yardstickFrame)) {
        out << "xlatency: the windows overlap\n";
        stop(*yardstick);
        stop(*program);
        return 1;
    }

    // Points in the main window: the form's (ui/main/TfrmMain.ui) at the
    // 11-pixel font, below the menu bar. The navigators' buttons share their
    // width evenly: "Prior" and "Next" are the third and fourth of the
    // moving buttons at the window's left, "Edit" the third of the editing
    // ones beside them; the heat sinks' arrows are the two halves of
    // spnHeatSinks.
    const Target yardstickButton{"yardstick button", QPoint(120, 40), yardstickFrame.size()};
    const Target next{"Next", QPoint(137, 34), QSize(38, 25)};
    const Target prior{"Prior", QPoint(99, 34), QSize(38, 25)};
    const Target edit{"Edit", QPoint(444, 34), QSize(38, 25)};
    const Target spinUp{"heat sinks up", QPoint(206, 306), QSize(15, 10)};
    const Target spinDown{"heat sinks down", QPoint(206, 316), QSize(15, 10)};

    Probe probe(x, quietMs, parser.isSet(verboseOption));
    out << "aiming:\n";
    bool aimed = probe.aim(*yardstickWindow, yardstickButton, out) &&
                 probe.aim(*programWindow, next, out) && probe.aim(*programWindow, prior, out);
    if (!aimed) {
        stop(*yardstick);
        stop(*program);
        return 1;
    }

    // Next and Prior take turns between the first two designs: the same
    // work each way, and a database of two designs is enough.
    Series nextSeries{QStringLiteral("Next/Prior"), {}, {}};
    for (int i = 0; i < clicks; ++i) {
        nextSeries.yardstick.push_back(probe.click(*yardstickWindow, yardstickButton.point));
        nextSeries.program.push_back(probe.click(*programWindow, (i % 2 ? prior : next).point));
    }

    // The spin arrows write only while the design is edited; up and down take
    // turns, so the figure stays where it was.
    aimed = probe.aim(*programWindow, edit, out) && probe.aim(*programWindow, spinUp, out) &&
            probe.aim(*programWindow, spinDown, out);
    Series spinSeries{QStringLiteral("spin arrow"), {}, {}};
    for (int i = 0; aimed && i < clicks; ++i) {
        spinSeries.yardstick.push_back(probe.click(*yardstickWindow, yardstickButton.point));
        spinSeries.program.push_back(
            probe.click(*programWindow, (i % 2 ? spinDown : spinUp).point));
    }

    out << clicks << " clicks each, interleaved with the yardstick's:\n";
    report(out, nextSeries);
    if (aimed)
        report(out, spinSeries);
    stop(*yardstick);
    stop(*program);
    return aimed ? 0 : 1;
}
