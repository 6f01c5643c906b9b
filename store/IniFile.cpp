#include "store/IniFile.h"

#include "store/StoreError.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// One line of the file as it stands, so that writing can put back every line
// it does not change byte for byte.
struct Line {
    QByteArray text; // without the line end
    QByteArray end;  // "\r\n", "\n" or empty on a last line without one
};

struct Contents {
    bool exists = false;
    bool readable = false;
    QList<Line> lines;
};

Contents load(const QString &path)
{
    Contents contents;
    QFile file(path);
    contents.exists = file.exists();
    if (!contents.exists || !file.open(QIODevice::ReadOnly))
        return contents;
    contents.readable = true;

    const QByteArray data = file.readAll();
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype newline = data.indexOf('\n', start);
        if (newline < 0) {
            contents.lines.append({data.mid(start), {}});
            break;
        }
        qsizetype end = newline;
        if (end > start && data.at(end - 1) == '\r')
            --end;
        contents.lines.append({data.mid(start, end - start), data.mid(end, newline + 1 - end)});
        start = newline + 1;
    }
    return contents;
}

// The line as the reader sees it. Editors on Windows like to put a UTF-8 byte
// order mark in front of the first line; it must not hide the first section.
QByteArray meaning(const QList<Line> &lines, qsizetype index)
{
    QByteArray text = lines.at(index).text;
    if (index == 0 && text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    return text.trimmed();
}

bool sameName(const QByteArray &a, const QString &b)
{
    return QString::fromLatin1(a).compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

std::optional<QByteArray> sectionName(const QByteArray &line)
{
    if (!line.startsWith('['))
        return std::nullopt;
    const qsizetype close = line.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return line.mid(1, close - 1).trimmed();
}

// Index of the header line of the first section called name, or -1.
qsizetype findSection(const QList<Line> &lines, const QString &name)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto found = sectionName(meaning(lines, i));
        if (found && sameName(*found, name))
            return i;
    }
    return -1;
}

// The line after the last one of the section whose header is at header.
qsizetype sectionEnd(const QList<Line> &lines, qsizetype header)
{
    qsizetype i = header + 1;
    while (i < lines.size() && !sectionName(meaning(lines, i)))
        ++i;
    return i;
}

qsizetype findKey(const QList<Line> &lines, qsizetype header, const QString &key)
{
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        const QByteArray text = meaning(lines, i);
        const qsizetype equals = text.indexOf('=');
        if (equals >= 0 && sameName(text.left(equals).trimmed(), key))
            return i;
    }
    return -1;
}

QByteArray valueOf(const QByteArray &line)
{
    QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

bool isDigits(const QByteArray &text, bool hex)
{
    const auto digit = [hex](char c) {
        return (c >= '0' && c <= '9') ||
               (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    };
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), digit);
}

std::optional<int> parseInteger(const QByteArray &text)
{
    const bool hex =
        text.size() > 2 && text.at(0) == '0' && (text.at(1) == 'x' || text.at(1) == 'X');
    QByteArray digits = hex ? text.mid(2) : text;
    // QByteArray's own parser would also take blanks, a second "0x" or a sign
    // after the prefix; none of those is a number here.
    if (!hex && (digits.startsWith('-') || digits.startsWith('+')))
        digits.remove(0, 1);
    if (!isDigits(digits, hex))
        return std::nullopt;

    bool ok = false;
    const qlonglong number = hex ? text.mid(2).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    if (!ok || number < INT_MIN || number > INT_MAX)
        return std::nullopt;
    return static_cast<int>(number);
}

std::optional<QByteArray> find(const QString &path, const QString &section, const QString &key)
{
    const Contents contents = load(path);
    const qsizetype header = findSection(contents.lines, section);
    if (header < 0)
        return std::nullopt;
    const qsizetype line = findKey(contents.lines, header, key);
    if (line < 0)
        return std::nullopt;
    return valueOf(meaning(contents.lines, line));
}

// Lines added to a file follow its own line ends; the simulator's home
// platform decides for a new file.
QByteArray lineEndOf(const QList<Line> &lines)
{
    for (const Line &line : lines) {
        if (!line.end.isEmpty())
            return line.end;
    }
    return QByteArrayLiteral("\r\n");
}

// QSaveFile::commit() alone is not enough: on a full disk the bytes still in
// its write buffer fail while the file is closed, and Qt 6.4 then renames the
// short temporary file over ours all the same. Every byte is pushed out and
// checked first, and a file that did not take them all is dropped.
bool save(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(data) != data.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

IniFile::IniFile(const QString &path, const QString &displayName)
    : m_path(path), m_displayName(displayName)
{
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const
{
    const auto value = find(m_path, section, key);
    return value ? QString::fromLatin1(*value) : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const auto value = find(m_path, section, key);
    return value ? parseInteger(*value).value_or(defaultValue) : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const QString failure = u"Unable to write to %1"_s.arg(m_displayName);
    Contents contents = load(m_path);
    // Writing what little we know over a file we could not read would lose
    // everything else in it.
    if (contents.exists && !contents.readable)
        throw ConfigError(failure);

    QList<Line> &lines = contents.lines;
    const QByteArray lineEnd = lineEndOf(lines);
    const QByteArray keyLine = key.trimmed().toLatin1() + '=' + value.toLatin1();
    const auto terminateLast = [&](qsizetype before) {
        if (before > 0 && lines[before - 1].end.isEmpty())
            lines[before - 1].end = lineEnd;
    };

    const qsizetype header = findSection(lines, section);
    if (header < 0) {
        terminateLast(lines.size());
        if (!lines.isEmpty() && !lines.back().text.trimmed().isEmpty())
            lines.append({{}, lineEnd});
        lines.append({'[' + section.trimmed().toLatin1() + ']', lineEnd});
        lines.append({keyLine, lineEnd});
    } else if (const qsizetype found = findKey(lines, header, key); found >= 0) {
        // Keep the key as spelled in the file and the blanks around '='.
        QByteArray &text = lines[found].text;
        qsizetype valueStart = text.indexOf('=') + 1;
        while (valueStart < text.size() &&
               (text.at(valueStart) == ' ' || text.at(valueStart) == '\t'))
            ++valueStart;
        text = text.left(valueStart) + value.toLatin1();
    } else {
        // After the section's last line that is not blank, so the blank line
        // that separates it from the next section stays where it is.
        qsizetype at = sectionEnd(lines, header);
        while (at > header + 1 && lines.at(at - 1).text.trimmed().isEmpty())
            --at;
        terminateLast(at);
        lines.insert(at, {keyLine, lineEnd});
    }

    QByteArray data;
    for (const Line &line : std::as_const(lines))
        data += line.text + line.end;

    if (!save(m_path, data))
        throw ConfigError(failure);
}
