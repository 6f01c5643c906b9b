// Where the "System Info" window's figures come from on Linux. Every query
// that fails leaves its figure empty or 0 (docs/sysinfo.md lists them).
#include "ui/misc/SystemFacts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

#include <tuple>

#include <link.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

MemoryFigures readMemory()
{
    QFile meminfo(u"/proc/meminfo"_s);
    if (!meminfo.open(QIODevice::ReadOnly))
        return {};
    return parseMeminfo(meminfo.readAll());
}

// The folder the C library was loaded from: where this system keeps the
// libraries every program runs on (/usr/lib/x86_64-linux-gnu on Debian),
// which no fixed path would name on every distribution.
QString systemLibraryFolder()
{
    QString library;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *found) {
            const QString name = QString::fromLocal8Bit(info->dlpi_name);
            if (!QFileInfo(name).fileName().startsWith(u"libc.so"_s))
                return 0;
            *static_cast<QString *>(found) = name;
            return 1;
        },
        &library);
    return library.isEmpty() ? QString() : QFileInfo(library).canonicalPath();
}

int processorType()
{
    utsname names{};
    if (uname(&names) != 0)
        return 0;
    return processorTypeOfMachine(QString::fromLatin1(names.machine));
}

qint64 msSinceBoot()
{
    // CLOCK_BOOTTIME counts the time the computer was suspended as well.
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

QString userName()
{
    const passwd *account = getpwuid(geteuid());
    return account ? QString::fromLocal8Bit(account->pw_name) : QString();
}

} // namespace

SystemFacts readSystemFacts()
{
    SystemFacts facts;
    facts.memory = readMemory();
    facts.windowsFolder = QDir::rootPath();
    facts.systemFolder = systemLibraryFolder();
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    facts.processorCount = processors > 0 ? int(processors) : 0;
    facts.processorType = processorType();
    // One reading of the clock, so that date and time agree at midnight.
    const QDateTime now = QDateTime::currentDateTime();
    facts.time = now.time();
    facts.date = now.date();
    facts.msSinceBoot = msSinceBoot();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        facts.resolution = (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
        facts.bitsPerPixel = screen->depth();
    }
    facts.userName = userName();
    facts.computerName = QSysInfo::machineHostName();
    facts.platformName = QSysInfo::kernelType();
    std::tie(facts.majorVersion, facts.minorVersion) =
        parseKernelVersion(QSysInfo::kernelVersion());
    return facts;
}
