#include "ui/misc/SystemFacts.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 msPerDay = 86'400'000;

// A meminfo value such as "  16318412 kB"; anything else gives 0, and so does
// a figure too large for bytes in 64 bits.
quint64 kilobytesAsBytes(QByteArrayView value)
{
    value = value.trimmed();
    if (!value.endsWith("kB"))
        return 0;
    const QByteArrayView number = value.chopped(2).trimmed();
    if (number.isEmpty() || number.front() < '0' || number.front() > '9')
        return 0;
    bool ok = false;
    const quint64 kilobytes = number.toULongLong(&ok, 10);
    if (!ok || kilobytes > std::numeric_limits<quint64>::max() / 1024)
        return 0;
    return kilobytes * 1024;
}

// A run of digits at the start of text; 0 when there is none or it is too long.
int leadingNumber(QStringView text, qsizetype &length)
{
    length = 0;
    while (length < text.size() && text[length].isDigit() && text[length].unicode() < 0x80)
        ++length;
    bool ok = false;
    const int number = text.first(length).toInt(&ok);
    return ok ? number : 0;
}

bool isGap(const QString &token)
{
    return token.size() == 1 && (token.front().isSpace() || token.front() == u',');
}

} // namespace

QList<std::pair<QString, QString>> sysInfoRows(const SystemFacts &facts, const QLocale &locale)
{
    const auto bytes = [](quint64 figure) { return QString::number(figure) + u" Bytes"_s; };
    // The uptime is shown as a time of day, so whole days drop out.
    const QString timeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    const QTime sinceBoot = QTime::fromMSecsSinceStartOfDay(
        static_cast<int>((facts.msSinceBoot % msPerDay + msPerDay) % msPerDay));
    const MemoryFigures &memory = facts.memory;
    return {
        {u"Physical RAM"_s, bytes(memory.physicalTotal)},
        {u"Physical RAM free"_s, bytes(memory.physicalAvailable)},
        {u"Page file"_s, bytes(memory.pageFileTotal)},
        {u"Page file free"_s, bytes(memory.pageFileAvailable)},
        {u"Windows directory"_s, facts.windowsFolder},
        {u"System directory"_s, facts.systemFolder},
        {u"Number of CPUs"_s, QString::number(facts.processorCount)},
        {u"CPU"_s, processorTypeName(facts.processorType)},
        {u"Time"_s, locale.toString(facts.time, timeFormat)},
        {u"Time since boot"_s, locale.toString(sinceBoot, timeFormat)},
        {u"Date"_s, locale.toString(facts.date, QLocale::ShortFormat)},
        {u"Resolution"_s, QString::number(facts.resolution.width()) + u'x' +
                              QString::number(facts.resolution.height())},
        {u"Bits per Pixel"_s, QString::number(facts.bitsPerPixel)},
        {u"Username"_s, facts.userName},
        {u"Computername"_s, facts.computerName},
        {u"OS"_s, facts.platformName + u' ' + QString::number(facts.majorVersion) + u'.' +
                      QString::number(facts.minorVersion)},
    };
}

MemoryFigures parseMeminfo(QByteArrayView text)
{
    MemoryFigures figures;
    const std::pair<QByteArrayView, quint64 MemoryFigures::*> fields[] = {
        {"MemTotal", &MemoryFigures::physicalTotal},
        {"MemAvailable", &MemoryFigures::physicalAvailable},
        {"SwapTotal", &MemoryFigures::pageFileTotal},
        {"SwapFree", &MemoryFigures::pageFileAvailable},
    };
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        const QByteArrayView line = end < 0 ? text : text.first(end);
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArrayView key = line.first(colon).trimmed();
        for (const auto &[name, member] : fields) {
            if (key == name)
                figures.*member = kilobytesAsBytes(line.sliced(colon + 1));
        }
    }
    return figures;
}

QString processorTypeName(int type)
{
    switch (type) {
    case 386:
        return u"Intel 386"_s;
    case 486:
        return u"Intel 486"_s;
    case 586:
        return u"Intel Pentium"_s;
    case 601:
        return u"PPC 601"_s;
    case 603:
        return u"PPC 603"_s;
    case 604:
        return u"PPC 604"_s;
    case 620:
        return u"PPC 620"_s;
    case 860:
        return u"Intel 860"_s;
    case 2000:
        return u"MIPS R2000"_s;
    case 3000:
        return u"MIPS R3000"_s;
    case 4000:
        return u"MIPS R4000"_s;
    case 21064:
        return u"ALPHA 21064"_s;
    default:
        return QString();
    }
}

int processorTypeOfMachine(QStringView machine)
{
    // Only the 32-bit x86 names say which processor generation it is (the
    // kernel reports i686 for every one since the Pentium Pro). "ppc",
    // "mips" or "alpha" name a family, not one of the listed models, and
    // naming a model the computer may not have would be worse than none.
    if (machine == u"i386")
        return 386;
    if (machine == u"i486")
        return 486;
    if (machine == u"i586" || machine == u"i686")
        return 586;
    return 0;
}

std::pair<int, int> parseKernelVersion(QStringView release)
{
    qsizetype length = 0;
    const int major = leadingNumber(release, length);
    if (length == 0 || length == release.size() || release[length] != u'.')
        return {major, 0};
    return {major, leadingNumber(release.sliced(length + 1), length)};
}

QString withoutTimeZone(const QString &format)
{
    // Qt's long time formats carry the zone ("HH:mm:ss t"), some in brackets
    // or after a comma, a few in front. An uptime has no zone, and the time
    // row is written like it. Quoted text is kept as it is.
    QStringList tokens;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'\'') {
            qsizetype end = format.indexOf(u'\'', i + 1);
            if (end < 0)
                end = format.size() - 1;
            tokens.append(format.sliced(i, end - i + 1));
            i = end;
        } else if (format[i] != u't') {
            tokens.append(QString(format[i]));
        }
    }
    for (qsizetype i = 0; i + 1 < tokens.size();) {
        const QString pair = tokens[i] + tokens[i + 1];
        if (pair == u"()" || pair == u"[]")
            tokens.remove(i, 2);
        else if (tokens[i].front().isSpace() && tokens[i + 1].front().isSpace())
            tokens.remove(i + 1);
        else
            ++i;
    }
    while (!tokens.isEmpty() && isGap(tokens.front()))
        tokens.removeFirst();
    while (!tokens.isEmpty() && isGap(tokens.back()))
        tokens.removeLast();
    return tokens.join(QString());
}
