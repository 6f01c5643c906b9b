#include "store/IniFile.h"

#include "store/SafeFile.h"
#include "store/StoreError.h"

#include <QByteArrayView>
#include <QFile>

#include <algorithm>
#include <climits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// One line of the file, as a view into its bytes: the file is scanned in place
// instead of being cut into a list of lines, so a file costs its own size and
// no more, and a write can splice its change into the bytes around it.
struct Line {
    qsizetype index = 0;
    qsizetype start = 0;
    QByteArrayView text;   // without the line end
    qsizetype endSize = 0; // 2 for "\r\n", 1 for "\n", 0 on a last line without one
    qsizetype next() const { return start + text.size() + endSize; }
};

class LineReader {
public:
    explicit LineReader(QByteArrayView data) : m_data(data) {}

    bool next(Line &line)
    {
        if (m_start >= m_data.size())
            return false;
        const QByteArrayView rest = m_data.sliced(m_start);
        const qsizetype newline = rest.indexOf('\n');
        qsizetype length = newline < 0 ? rest.size() : newline;
        qsizetype endSize = newline < 0 ? 0 : 1;
        if (newline > 0 && rest.at(newline - 1) == '\r') {
            --length;
            ++endSize;
        }
        line = {m_index++, m_start, rest.first(length), endSize};
        m_start = line.next();
        return true;
    }

private:
    QByteArrayView m_data;
    qsizetype m_start = 0;
    qsizetype m_index = 0;
};

// The line as the reader sees it. Editors on Windows like to put a UTF-8 byte
// order mark in front of the first line; it must not hide the first section.
QByteArrayView meaning(const Line &line)
{
    QByteArrayView text = line.text;
    if (line.index == 0 && text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    return text.trimmed();
}

bool isBlank(const Line &line)
{
    return line.text.trimmed().isEmpty();
}

// name is trimmed already.
bool sameName(QByteArrayView inFile, const QString &name)
{
    return QLatin1StringView(inFile).compare(name, Qt::CaseInsensitive) == 0;
}

std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    if (!line.startsWith('['))
        return std::nullopt;
    const qsizetype close = line.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return line.sliced(1, close - 1).trimmed();
}

std::optional<QByteArrayView> keyName(QByteArrayView line)
{
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return line.first(equals).trimmed();
}

QByteArrayView valueOf(QByteArrayView line)
{
    QByteArrayView value = line.sliced(line.indexOf('=') + 1).trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value;
}

// Where a key stands in the file, or where it would go. Scanning stops as soon
// as the answer is known, so a key near the top is found without reading on.
struct Place {
    std::optional<Line> header; // of the first section with the name
    std::optional<Line> key;    // the first line of that section with the key
    Line lastFilled;            // the section's last line that is not blank, or its header
    std::optional<Line> last;   // the file's last line, known when the section is missing
    // Lines added to a file follow its own line ends; the simulator's home
    // platform decides for a new file. Only the first line can tell: any
    // other line has one only when the first has one too.
    QByteArrayView lineEnd = "\r\n";
};

Place locate(QByteArrayView data, const QString &section, const QString &key)
{
    const QString sectionWanted = section.trimmed();
    const QString keyWanted = key.trimmed();
    Place place;
    LineReader reader(data);
    Line line;
    while (reader.next(line)) {
        if (line.index == 0 && line.endSize > 0)
            place.lineEnd = data.sliced(line.start + line.text.size(), line.endSize);
        place.last = line;
        const QByteArrayView text = meaning(line);
        const auto header = sectionName(text);
        if (place.header) {
            // Later sections of the same name are never seen.
            if (header)
                break;
            if (const auto name = keyName(text); name && sameName(*name, keyWanted)) {
                place.key = line;
                break;
            }
            if (!isBlank(line))
                place.lastFilled = line;
        } else if (header && sameName(*header, sectionWanted)) {
            place.header = line;
            place.lastFilled = line;
        }
    }
    return place;
}

std::optional<QByteArrayView> find(QByteArrayView data, const QString &section, const QString &key)
{
    const Place place = locate(data, section, key);
    if (!place.key)
        return std::nullopt;
    return valueOf(meaning(*place.key));
}

bool isDigits(QByteArrayView text, bool hex)
{
    const auto digit = [hex](char c) {
        return (c >= '0' && c <= '9') ||
               (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    };
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), digit);
}

std::optional<int> parseInteger(QByteArrayView text)
{
    const bool hex =
        text.size() > 2 && text.at(0) == '0' && (text.at(1) == 'x' || text.at(1) == 'X');
    QByteArrayView digits = hex ? text.sliced(2) : text;
    // QByteArray's own parser would also take blanks, a second "0x" or a sign
    // after the prefix; none of those is a number here.
    if (!hex && (digits.startsWith('-') || digits.startsWith('+')))
        digits = digits.sliced(1);
    if (!isDigits(digits, hex))
        return std::nullopt;

    bool ok = false;
    const qlonglong number = hex ? text.sliced(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    if (!ok || number < INT_MIN || number > INT_MAX)
        return std::nullopt;
    return static_cast<int>(number);
}

// The file with the one change of a write.
QByteArray edited(const QByteArray &data, const QString &section, const QString &key,
                  const QString &value)
{
    const Place place = locate(data, section, key);
    const QByteArray lineEnd = place.lineEnd.toByteArray();
    const QByteArray keyLine = key.trimmed().toLatin1() + '=' + value.toLatin1();
    QByteArray result;

    if (!place.header) {
        result = data;
        if (place.last) {
            if (place.last->endSize == 0)
                result += lineEnd;
            if (!isBlank(*place.last))
                result += lineEnd;
        }
        result += '[' + section.trimmed().toLatin1() + ']' + lineEnd + keyLine + lineEnd;
    } else if (place.key) {
        // Keep the key as spelled in the file and the blanks around '='.
        const QByteArrayView text = place.key->text;
        qsizetype valueStart = text.indexOf('=') + 1;
        while (valueStart < text.size() &&
               (text.at(valueStart) == ' ' || text.at(valueStart) == '\t'))
            ++valueStart;
        const qsizetype textEnd = place.key->start + text.size();
        result =
            data.first(place.key->start + valueStart) + value.toLatin1() + data.sliced(textEnd);
    } else {
        // After the section's last line that is not blank, so the blank line
        // that separates it from the next section stays where it is.
        const Line &after = place.lastFilled;
        const qsizetype at = after.next();
        result = data.first(at);
        if (after.endSize == 0)
            result += lineEnd;
        result += keyLine + lineEnd + data.sliced(at);
    }
    return result;
}

} // namespace

IniFile::IniFile(const QString &path, const QString &displayName)
    : m_path(path), m_displayName(displayName)
{
}

IniFile::Contents IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {State::Missing, {}, {}};
    if (!file.open(QIODevice::ReadOnly))
        return {State::Unreadable, {}, file.errorString()};
    if (!file.isSequential() && file.size() > MaxFileSize)
        return {State::TooLarge, {}, {}};
    // Read up to one byte past the limit, so a file that grew since, or a
    // device that never ends, is refused without reading on; in steps the
    // size of the file, so a small file costs a small buffer.
    const qint64 step = std::clamp<qint64>(file.size() + 1, 4096, MaxFileSize + 1);
    QByteArray data;
    while (data.size() <= MaxFileSize) {
        const QByteArray chunk = file.read(std::min(step, MaxFileSize + 1 - data.size()));
        if (chunk.isEmpty())
            break;
        data += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        return {State::Unreadable, {}, file.errorString()};
    if (data.size() > MaxFileSize)
        return {State::TooLarge, {}, {}};
    data.squeeze();
    return {State::Read, data, {}};
}

const IniFile::Contents &IniFile::contents() const
{
    if (m_contents.state == State::Unread)
        m_contents = load(m_path);
    return m_contents;
}

bool IniFile::tooLarge() const
{
    return contents().state == State::TooLarge;
}

QString IniFile::readFailure() const
{
    return contents().state == State::Unreadable ? contents().failure : QString();
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const auto value = find(contents().data, section, key);
    return value ? QString::fromLatin1(*value) : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto value = find(contents().data, section, key);
    return value ? parseInteger(*value).value_or(defaultValue) : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    writeStrings({{section, key, value}});
}

void IniFile::writeStrings(const QList<Value> &values)
{
    const QString failure = u"Unable to write to %1"_s.arg(m_displayName);
    // Asked before reading: opening a pipe to read it would wait for a writer.
    if (const QString refusal = fileWriteRefusal(m_path); !refusal.isNull())
        throw ConfigError(failure, refusal);
    const Contents current = load(m_path);
    // Writing what little we know over a file we could not read would lose
    // everything else in it.
    if (current.state == State::TooLarge)
        throw ConfigError(failure, u"it is larger than 1 MB"_s);
    if (current.state != State::Missing && current.state != State::Read)
        throw ConfigError(failure, current.failure);

    QByteArray data = current.data;
    for (const Value &value : values)
        data = edited(data, value.section, value.key, value.value);
    QString reason;
    if (!writeFileSafely(m_path, data, &reason))
        throw ConfigError(failure, reason);
    m_contents = {State::Read, std::move(data), {}};
}
