// Arbitrary bytes as the simulator's file: a write must change at most one
// of its lines and keep every other value, what it wrote must read back from
// memory and from the file alike, and start-up must only read the file.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "store/IniFile.h"
#include "store/SimulatorConfig.h"
#include "store/StoreError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QString scratchFolder()
{
    // QSaveFile syncs every file it commits; on a RAM disk that costs nothing,
    // which keeps the fuzzer at over a thousand runs a second instead of a few
    // hundred.
    static const QTemporaryDir folder(
        (QFileInfo(u"/dev/shm"_s).isWritable() ? u"/dev/shm"_s : QDir::tempPath()) +
        u"/zentrovar-fuzz-XXXXXX"_s);
    if (!folder.isValid())
        qFatal("no scratch folder for the fuzz target");
    return folder.path();
}

void store(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the scratch file");
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the scratch file back");
    return file.readAll();
}

// A name the writer can write and the reader find again: no line end, and
// none of the characters that would end the name inside its line.
QString nameFrom(QByteArray bytes, QByteArrayView forbidden)
{
    for (char &c : bytes) {
        if (c == '\r' || c == '\n' || forbidden.contains(c))
            c = 'x';
    }
    return QString::fromLatin1(bytes);
}

// What the reader makes of a value as written: blanks trimmed, one pair of
// matching quotes dropped.
QString readBack(const QByteArray &written)
{
    QByteArray value = written.trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return QString::fromLatin1(value);
}

bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The bytes between the longest common start and end of the two files lie
// within one line of the old one.
bool changesOneLineAtMost(const QByteArray &before, const QByteArray &after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before.at(head) == after.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head &&
           before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    return !before.sliced(head, before.size() - head - tail).contains('\n');
}

const QString Default = u"\x01missing"_s;

} // namespace

int fuzzIniFile(const std::uint8_t *data, std::size_t size)
{
    FuzzInput in(data, size);
    const quint8 flags = in.byte();
    const QString section = nameFrom(in.bytes(8), "]");
    const QString key = nameFrom(in.bytes(8), "=[");
    QByteArray value = in.bytes(16);
    value.replace('\r', ' ').replace('\n', ' ');
    const QString otherSection = QString::fromLatin1(in.bytes(8));
    const QString otherKey = QString::fromLatin1(in.bytes(8));
    const QByteArray before = in.rest();
    const bool missing = flags & 1;

    const QString path = scratchFolder() + u"/Kalvoran.INI"_s;
    QFile::remove(path);
    if (!missing)
        store(path, before);

    const IniFile original(path, u"fuzz.ini"_s);
    const QString otherBefore = original.readString(otherSection, otherKey, Default);
    const int integerBefore = original.readInteger(otherSection, otherKey, -1);

    IniFile ini(path, u"fuzz.ini"_s);
    try {
        ini.writeString(section, key, QString::fromLatin1(value));
    } catch (const ConfigError &) {
        qFatal("a write of a small file failed");
    }
    const QByteArray after = contentsOf(path);
    if (!changesOneLineAtMost(missing ? QByteArray() : before, after))
        qFatal("a write changed more than one line");

    const IniFile reread(path, u"fuzz.ini"_s);
    const QString expected = readBack(value);
    if (ini.readString(section, key, Default) != expected ||
        reread.readString(section, key, Default) != expected)
        qFatal("a written value does not read back");
    if (!(sameName(section, otherSection) && sameName(key, otherKey)) &&
        (reread.readString(otherSection, otherKey, Default) != otherBefore ||
         reread.readInteger(otherSection, otherKey, -1) != integerBefore))
        qFatal("a write changed another value");

    // Start-up over an existing file reads it and never writes it.
    if (!missing) {
        store(path, before);
        ReadConfig(path, [](const QString &) {});
        if (contentsOf(path) != before)
            qFatal("reading the configuration changed the file");
    }
    return 0;
}
