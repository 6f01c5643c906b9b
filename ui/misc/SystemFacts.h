#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QSize>
#include <QString>
#include <QTime>

#include <utility>

// The four memory figures of the "System Info" window, in bytes.
struct MemoryFigures {
    quint64 physicalTotal = 0;
    quint64 physicalAvailable = 0;
    quint64 pageFileTotal = 0;
    quint64 pageFileAvailable = 0;
};

// What the "System Info" window lists, as raw figures. A query that failed
// leaves its member empty or 0; the rows show that as it is.
struct SystemFacts {
    MemoryFigures memory;
    QString windowsFolder;
    QString systemFolder;
    int processorCount = 0;
    int processorType = 0; // a number of processorTypeName's table, 0 for none
    QTime time;
    qint64 msSinceBoot = 0;
    QDate date;
    QSize resolution{0, 0};
    int bitsPerPixel = 0;
    QString userName;
    QString computerName;
    QString platformName;
    int majorVersion = 0;
    int minorVersion = 0;
};

// The window's sixteen rows of caption and value, in their order.
QList<std::pair<QString, QString>> sysInfoRows(const SystemFacts &facts, const QLocale &locale);

// The figures of a /proc/meminfo text: MemTotal, MemAvailable, SwapTotal and
// SwapFree, given in kB. A line that is missing or cannot be read gives 0.
MemoryFigures parseMeminfo(QByteArrayView text);

// The processor type names the window knows, by type number; "" for others.
QString processorTypeName(int type);
// The type number of a machine name as uname(2) gives it ("i686"), 0 when
// the name does not tell one of the listed processors.
int processorTypeOfMachine(QStringView machine);

// Major and minor number of a kernel release ("6.1.0-13-amd64" gives 6, 1);
// a part that is not a number gives 0.
std::pair<int, int> parseKernelVersion(QStringView release);

// A time format without its time-zone field: "HH:mm:ss t" gives "HH:mm:ss".
QString withoutTimeZone(const QString &format);

// The facts of the computer the program runs on, now: /proc, the C library
// and the primary screen (0 × 0 and depth 0 without a QGuiApplication).
SystemFacts readSystemFacts();
