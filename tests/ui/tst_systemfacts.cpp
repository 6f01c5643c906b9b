/*
 * Checks the functions that gather facts about the computer and turn them into caption and value
 * rows. Most tests start from workbench(), a fixed set of facts, change one field and look up the
 * affected row, so they give the same result on any computer. The parsers for memory figures,
 * kernel release, machine name and time format get literal texts, including malformed ones, which
 * must yield zeros or empty texts. Only factsOfThisComputer reads the real system, and it checks
 * mainly bounds and plausibility.
 */
#include "ui/misc/SystemFacts.h"

#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// In milliseconds, the unit of msSinceBoot.
constexpr qint64 hour = 3'600'000;

// A computer of our own making, for rows that can be written out by hand.
SystemFacts workbench()
{
    SystemFacts facts;
    // Total and available physical memory, then total and available page file. The four values
    // differ, so two swapped fields would show up in the rows.
    facts.memory = {8'589'934'592, 4'294'967'296, 2'147'483'648, 1'073'741'824};
    facts.windowsFolder = u"/"_s;
    facts.systemFolder = u"/usr/lib"_s;
    facts.processorCount = 12;
    // Shown as "Intel Pentium" in the CPU row.
    facts.processorType = 586;
    facts.time = QTime(14, 5, 9);
    // More than a day on purpose: the row shows a time of day, so 26 hours must come out as
    // 02:00:00.
    facts.msSinceBoot = 26 * hour;
    facts.date = QDate(2024, 3, 9);
    facts.resolution = QSize(1920, 1080);
    facts.bitsPerPixel = 24;
    facts.userName = u"designer"_s;
    facts.computerName = u"workbench"_s;
    facts.platformName = u"linux"_s;
    facts.majorVersion = 6;
    facts.minorVersion = 1;
    return facts;
}

// Returns the value of the first row with this caption. An unknown caption gives a text naming it,
// so the failed comparison says which row was missing.
QString value(const SystemFacts &facts, const QLocale &locale, const QString &caption)
{
    for (const auto &[rowCaption, rowValue] : sysInfoRows(facts, locale)) {
        if (rowCaption == caption)
            return rowValue;
    }
    return u"(no row "_s + caption + u')';
}

} // namespace

// The System Info window's rows and the readings behind them, without a window.
class tst_SystemFacts : public QObject {
    Q_OBJECT

private slots:
    void sixteenRowsInOrder();
    void failedReadsShowEmptyOrZero();
    void timesOfDay_data();
    void timesOfDay();
    void timeFormatLosesOnlyTheZone_data();
    void timeFormatLosesOnlyTheZone();
    void processorOfMachine_data();
    void processorOfMachine();
    void meminfo_data();
    void meminfo();
    void kernelVersion_data();
    void kernelVersion();
    void factsOfThisComputer();
};

void tst_SystemFacts::sixteenRowsInOrder()
{
    const QList<std::pair<QString, QString>> expected = {
        {u"Physical RAM"_s, u"8589934592 Bytes"_s},
        {u"Physical RAM free"_s, u"4294967296 Bytes"_s},
        {u"Page file"_s, u"2147483648 Bytes"_s},
        {u"Page file free"_s, u"1073741824 Bytes"_s},
        {u"Windows directory"_s, u"/"_s},
        {u"System directory"_s, u"/usr/lib"_s},
        {u"Number of CPUs"_s, u"12"_s},
        {u"CPU"_s, u"Intel Pentium"_s},
        {u"Time"_s, u"14:05:09"_s},
        {u"Time since boot"_s, u"02:00:00"_s},
        {u"Date"_s, u"09.03.24"_s},
        {u"Resolution"_s, u"1920x1080"_s},
        {u"Bits per Pixel"_s, u"24"_s},
        {u"Username"_s, u"designer"_s},
        {u"Computername"_s, u"workbench"_s},
        {u"OS"_s, u"linux 6.1"_s},
    };
    // The locale is given explicitly, since the time and date rows follow it and would otherwise
    // change with the computer's settings.
    const auto rows = sysInfoRows(workbench(), QLocale(QLocale::German, QLocale::Germany));
    // Must come before the loop, which indexes expected with the row numbers of rows.
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype row = 0; row < rows.size(); ++row)
        QCOMPARE(rows[row], expected[row]);
}

void tst_SystemFacts::failedReadsShowEmptyOrZero()
{
    // Nothing read at all: the rows keep their captions, texts stay empty and
    // figures 0, and the separators of the formats stay.
    const QLocale locale(QLocale::German, QLocale::Germany);
    const auto rows = sysInfoRows(SystemFacts(), locale);
    QCOMPARE(rows.size(), 16);
    QCOMPARE(rows[0].second, u"0 Bytes"_s);
    // Rows are addressed by their place in sixteenRowsInOrder, counted from 0: here 4 is the
    // Windows directory, 6 the number of CPUs, 7 the CPU and 8 the time.
    QCOMPARE(rows[4].second, QString());
    QCOMPARE(rows[6].second, u"0"_s);
    QCOMPARE(rows[7].second, QString());
    // The time is invalid and stays empty, whereas 0 milliseconds since boot in the next row is a
    // real value and shows as midnight.
    QCOMPARE(rows[8].second, QString());
    QCOMPARE(rows[9].second, u"00:00:00"_s);
    // A default QSize is -1 by -1, so the zeros here do not come from Qt by themselves.
    QCOMPARE(rows[11].second, u"0x0"_s);
    QCOMPARE(rows[13].second, QString());
    // The platform name is empty, but the space after it and the dot between the version numbers
    // remain.
    QCOMPARE(rows[15].second, u" 0.0"_s);
}

void tst_SystemFacts::timesOfDay_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint64>("msSinceBoot");
    QTest::addColumn<QString>("sinceBoot");
    QTest::addColumn<QString>("time"); // of 14:05:09

    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // 26 hours less one whole day leaves 2 hours, written with or without a leading zero and day
    // half as the locale has it.
    QTest::newRow("26 hours, 24-hour clock")
        << german << 26 * hour << u"02:00:00"_s << u"14:05:09"_s;
    QTest::newRow("26 hours, 12-hour clock")
        << us << 26 * hour << u"2:00:00 AM"_s << u"2:05:09 PM"_s;
    // 72 hours are exactly three days, so nothing is left over.
    QTest::newRow("whole days drop out")
        << german << 3 * 24 * hour << u"00:00:00"_s << u"14:05:09"_s;
    // 86,399,999 ms is cut to the full second and not rounded up, which would turn it into
    // midnight.
    QTest::newRow("a moment short of a day")
        << german << 24 * hour - 1 << u"23:59:59"_s << u"14:05:09"_s;
    // 18,243,000 ms, which is 5 hours, 4 minutes and 3 seconds, so each part has its own digit and
    // needs its leading zero.
    QTest::newRow("under a day") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                                 << 5 * hour + 4 * 60'000 + 3'000 << u"05:04:03"_s << u"14:05:09"_s;
}

void tst_SystemFacts::timesOfDay()
{
    QFETCH(QLocale, locale);
    QFETCH(qint64, msSinceBoot);
    QFETCH(QString, sinceBoot);
    QFETCH(QString, time);

    // Only the time since boot varies; the clock time stays 14:05:09 and shows just the locale's
    // format.
    SystemFacts facts = workbench();
    facts.msSinceBoot = msSinceBoot;
    QCOMPARE(value(facts, locale, u"Time since boot"_s), sinceBoot);
    QCOMPARE(value(facts, locale, u"Time"_s), time);
}

void tst_SystemFacts::timeFormatLosesOnlyTheZone_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("withoutZone");

    // The shapes of Qt's long time formats.
    QTest::newRow("zone last") << u"HH:mm:ss t"_s << u"HH:mm:ss"_s;
    QTest::newRow("after the day half") << u"h:mm:ss AP t"_s << u"h:mm:ss AP"_s;
    // The brackets go along with the zone they enclose, and so does the space before them.
    QTest::newRow("in round brackets") << u"'Klock' H.mm:ss (t)"_s << u"'Klock' H.mm:ss"_s;
    QTest::newRow("in square brackets") << u"APh:mm:ss [t]"_s << u"APh:mm:ss"_s;
    // The comma only separated the zone, so it must not be left dangling at the end.
    QTest::newRow("after a comma") << u"HH:mm:ss, t"_s << u"HH:mm:ss"_s;
    // With the zone in front, it is the space after it that has to go.
    QTest::newRow("zone first") << u"t HH:mm:ss"_s << u"HH:mm:ss"_s;
    // The full stop belongs to the quoted word and stays; only the space and the zone are removed.
    QTest::newRow("after a quoted word") << u"H:mm:ss 'u'. t"_s << u"H:mm:ss 'u'."_s;
    // Text in single quotes is literal in Qt's formats, so a t inside it is no zone.
    QTest::newRow("quoted t is text") << u"H 'tt' mm t"_s << u"H 'tt' mm"_s;
    QTest::newRow("no zone") << u"HH:mm:ss"_s << u"HH:mm:ss"_s;
}

void tst_SystemFacts::timeFormatLosesOnlyTheZone()
{
    QFETCH(QString, format);
    QFETCH(QString, withoutZone);
    QCOMPARE(withoutTimeZone(format), withoutZone);
}

void tst_SystemFacts::processorOfMachine_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QString>("name");

    QTest::newRow("i386") << u"i386"_s << u"Intel 386"_s;
    QTest::newRow("i486") << u"i486"_s << u"Intel 486"_s;
    QTest::newRow("i586") << u"i586"_s << u"Intel Pentium"_s;
    // Shares its name with i586; the rows do not tell the two apart.
    QTest::newRow("i686") << u"i686"_s << u"Intel Pentium"_s;
    // Names of a family say nothing of the listed models.
    for (const char *family : {"x86_64", "aarch64", "ppc", "ppc64le", "mips", "alpha", ""})
        QTest::newRow(*family ? family : "no name") << QString::fromLatin1(family) << QString();
}

void tst_SystemFacts::processorOfMachine()
{
    QFETCH(QString, machine);
    QFETCH(QString, name);

    SystemFacts facts = workbench();
    // Replaces the 586 set by workbench(), so a machine name that is not recognised must itself
    // lead to a type without a name. This tests the mapping from machine to type and from type to
    // name together.
    facts.processorType = processorTypeOfMachine(machine);
    QCOMPARE(value(facts, QLocale::c(), u"CPU"_s), name);
}

void tst_SystemFacts::meminfo_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint64>("physicalTotal");
    QTest::addColumn<quint64>("physicalAvailable");
    QTest::addColumn<quint64>("pageFileTotal");
    QTest::addColumn<quint64>("pageFileAvailable");

    // A kB counts as 1024 bytes, so 8046892 kB becomes 8,240,017,408. Available memory comes from
    // MemAvailable and not from the much smaller MemFree, and the other lines are ignored.
    QTest::newRow("the usual lines") << QByteArray("MemTotal:        8046892 kB\n"
                                                   "MemFree:          412344 kB\n"
                                                   "MemAvailable:    5120448 kB\n"
                                                   "Buffers:          230012 kB\n"
                                                   "SwapCached:          128 kB\n"
                                                   "SwapTotal:       2097148 kB\n"
                                                   "SwapFree:        2090236 kB\n"
                                                   "HugePages_Total:       0\n")
                                     << quint64(8046892) * 1024 << quint64(5120448) * 1024
                                     << quint64(2097148) * 1024 << quint64(2090236) * 1024;
    // The expected figures are in column order and not in the order of the text: total 40,
    // available 20, page file 30, of it free 10.
    QTest::newRow("any order, tabs, no last newline")
        << QByteArray("SwapFree:\t10 kB\nMemAvailable:\t20 kB\nSwapTotal: 30 kB\nMemTotal: 40 kB")
        << quint64(40 * 1024) << quint64(20 * 1024) << quint64(30 * 1024) << quint64(10 * 1024);
    // A line that is absent leaves its figure at 0 and does not affect the others.
    QTest::newRow("no swap") << QByteArray("MemTotal: 40 kB\nMemAvailable: 20 kB\n")
                             << quint64(40 * 1024) << quint64(20 * 1024) << quint64(0)
                             << quint64(0);
    // A number counts only if it is whole, unsigned and decimal. Nothing is salvaged from the
    // rest: 1.5 does not become 1, nor 0x10 become 16.
    QTest::newRow("unreadable numbers")
        << QByteArray(
               "MemTotal: lots kB\nMemAvailable: -5 kB\nSwapTotal: 1.5 kB\nSwapFree: 0x10 kB\n")
        << quint64(0) << quint64(0) << quint64(0) << quint64(0);
    // Each line lacks one required part, and each is dropped on its own.
    QTest::newRow("no unit, another unit, no colon, no number")
        << QByteArray("MemTotal: 12\nMemAvailable: 12 MB\nSwapTotal 30 kB\nSwapFree: kB\n")
        << quint64(0) << quint64(0) << quint64(0) << quint64(0);
    // Neither a longer name with the same beginning nor one with the same ending may match; only
    // the 1 kB of MemTotal counts.
    QTest::newRow("names are matched whole")
        << QByteArray("MemTotalHuge: 7 kB\nXSwapFree: 9 kB\nMemTotal: 1 kB\n") << quint64(1024)
        << quint64(0) << quint64(0) << quint64(0);
    // 18014398509481984 is 2 to the power of 54, and times 1024 that is 2 to the power of 64, one
    // more than quint64 can hold, so it reads as 0. One kB less is the largest figure that fits.
    QTest::newRow("bytes must fit in 64 bits")
        << QByteArray("MemTotal: 18014398509481984 kB\nMemAvailable: 18014398509481983 kB\n")
        << quint64(0) << quint64(18014398509481983) * 1024 << quint64(0) << quint64(0);
    QTest::newRow("empty") << QByteArray() << quint64(0) << quint64(0) << quint64(0) << quint64(0);
}

void tst_SystemFacts::meminfo()
{
    QFETCH(QByteArray, text);
    QFETCH(quint64, physicalTotal);
    QFETCH(quint64, physicalAvailable);
    QFETCH(quint64, pageFileTotal);
    QFETCH(quint64, pageFileAvailable);

    // All four figures are compared in each row, so a value stored in the wrong field is noticed
    // too.
    const MemoryFigures figures = parseMeminfo(text);
    QCOMPARE(figures.physicalTotal, physicalTotal);
    QCOMPARE(figures.physicalAvailable, physicalAvailable);
    QCOMPARE(figures.pageFileTotal, pageFileTotal);
    QCOMPARE(figures.pageFileAvailable, pageFileAvailable);
}

void tst_SystemFacts::kernelVersion_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");

    QTest::newRow("distribution kernel") << u"6.1.0-13-amd64"_s << 6 << 1;
    // The minor number is read to its last digit: 15, not 1.
    QTest::newRow("two-digit minor") << u"5.15.0-91-generic"_s << 5 << 15;
    QTest::newRow("major and minor only") << u"4.19"_s << 4 << 19;
    QTest::newRow("major only") << u"6"_s << 6 << 0;
    // The minor must start right after the dot; the 1 in rc1 is not picked up, and the major
    // number is kept.
    QTest::newRow("no minor after the dot") << u"6.rc1"_s << 6 << 0;
    // Without a leading number both parts are 0, the same result as for an empty release.
    QTest::newRow("no number") << u"custom"_s << 0 << 0;
    QTest::newRow("empty") << QString() << 0 << 0;
}

void tst_SystemFacts::kernelVersion()
{
    QFETCH(QString, release);
    QFETCH(int, major);
    QFETCH(int, minor);
    // The pair holds the major number first.
    QCOMPARE(parseKernelVersion(release), std::make_pair(major, minor));
}

void tst_SystemFacts::factsOfThisComputer()
{
    // Linux has every reading but the screen's, which needs a GUI application:
    // this one has none, and the screen rows come back as zeros.
    const SystemFacts facts = readSystemFacts();
    QVERIFY(facts.memory.physicalTotal > 0);
    // These are relations and not fixed values, because the figures differ from one computer to
    // the next.
    QVERIFY(facts.memory.physicalAvailable <= facts.memory.physicalTotal);
    // Holds without swap as well, where both figures are 0; this is why the total is not required
    // to be positive as it is for physical memory.
    QVERIFY(facts.memory.pageFileAvailable <= facts.memory.pageFileTotal);
    QCOMPARE(facts.windowsFolder, u"/"_s);
    // The library folder differs between distributions, so it is recognised by the C library in it
    // and not by its path.
    QVERIFY2(!QDir(facts.systemFolder).entryList({u"libc.so*"_s}, QDir::Files).isEmpty(),
             qPrintable(facts.systemFolder));
    QVERIFY(facts.processorCount >= 1);
    QVERIFY(facts.msSinceBoot > 0);
    QVERIFY(facts.time.isValid());
    QVERIFY(facts.date.isValid());
    // Exactly zeros, and not the -1 by -1 of a default QSize.
    QCOMPARE(facts.resolution, QSize(0, 0));
    QCOMPARE(facts.bitsPerPixel, 0);
    QVERIFY(!facts.platformName.isEmpty());
    QVERIFY(facts.majorVersion > 0);
}

// Creates a QCoreApplication only. With QTEST_MAIN and a GUI application there would be a screen
// to read, and the checks for a zero resolution and colour depth would no longer hold.
QTEST_GUILESS_MAIN(tst_SystemFacts)
#include "tst_systemfacts.moc"
