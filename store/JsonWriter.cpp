#include "store/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include <QLocale>

namespace {

char hexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + (value - 10));
}

char *putUnicodeEscape(char *cursor, char16_t unit)
{
    *cursor++ = '\\';
    *cursor++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4)
        *cursor++ = hexDigit((unit >> shift) & 0xF);
    return cursor;
}

char *putUtf8(char *cursor, char32_t code)
{
    if (code < 0x800) {
        *cursor++ = char(0xC0 | (code >> 6));
    } else if (code < 0x10000) {
        *cursor++ = char(0xE0 | (code >> 12));
        *cursor++ = char(0x80 | ((code >> 6) & 0x3F));
    } else {
        *cursor++ = char(0xF0 | (code >> 18));
        *cursor++ = char(0x80 | ((code >> 12) & 0x3F));
        *cursor++ = char(0x80 | ((code >> 6) & 0x3F));
    }
    *cursor++ = char(0x80 | (code & 0x3F));
    return cursor;
}

// The escape of an ASCII character, or nothing when it stands for itself.
char shortEscape(char16_t u)
{
    switch (u) {
    case u'"':
        return '"';
    case u'\\':
        return '\\';
    case u'\b':
        return 'b';
    case u'\f':
        return 'f';
    case u'\n':
        return 'n';
    case u'\r':
        return 'r';
    case u'\t':
        return 't';
    default:
        return 0;
    }
}

// The ASCII characters that stand for themselves in a JSON string.
constexpr std::array<bool, 0x80> plainAscii = [] {
    std::array<bool, 0x80> plain{};
    for (char16_t u = 0x20; u < 0x80; ++u)
        plain[u] = u != u'"' && u != u'\\';
    return plain;
}();

// The string after `prefix` (a separator, or 0 for none), written through a
// cursor: the report writes millions of these, and byte-by-byte appends were
// a tenth of its time. Most texts are plain ASCII and fit the room first
// made; the rest of another gets room for the longest form (six bytes for one
// UTF-16 unit) and is cut to length.
void appendQuoted(QByteArray &out, QStringView text, char prefix)
{
    const char16_t *unit = text.utf16();
    const char16_t *const end = unit + text.size();
    const qsizetype start = out.size();
    // Room for plain ASCII, written while it lasts.
    out.resize(start + (prefix ? 1 : 0) + 2 + text.size());
    char *cursor = out.data() + start;
    if (prefix)
        *cursor++ = prefix;
    *cursor++ = '"';
    for (; unit != end && *unit < 0x80 && plainAscii[*unit]; ++unit)
        *cursor++ = char(*unit);
    if (unit == end) {
        *cursor = '"';
        return;
    }
    // The rest may take the longest form.
    const qsizetype written = cursor - out.constData();
    out.resize(written + 6 * (end - unit) + 1);
    cursor = out.data() + written;
    for (; unit != end; ++unit) {
        const char16_t u = *unit;
        if (u < 0x80 && plainAscii[u]) {
            *cursor++ = char(u);
        } else if (u >= 0x80) {
            if (QChar::isHighSurrogate(u) && unit + 1 != end && QChar::isLowSurrogate(unit[1])) {
                cursor = putUtf8(cursor, QChar::surrogateToUcs4(u, unit[1]));
                ++unit;
            } else if (QChar::isSurrogate(u)) {
                // A lone surrogate has no UTF-8 form; Qt writes it as an escape.
                cursor = putUnicodeEscape(cursor, u);
            } else {
                cursor = putUtf8(cursor, u);
            }
        } else if (const char escape = shortEscape(u)) {
            *cursor++ = '\\';
            *cursor++ = escape;
        } else {
            cursor = putUnicodeEscape(cursor, u);
        }
    }
    *cursor++ = '"';
    out.resize(cursor - out.constData());
}

} // namespace

void appendJsonString(QByteArray &out, QStringView text)
{
    appendQuoted(out, text, 0);
}

char JsonWriter::separator()
{
    if (m_afterKey) {
        m_afterKey = false;
        return 0;
    }
    if (m_hasMember.isEmpty())
        return 0;
    bool &hasMember = m_hasMember.last();
    const char comma = hasMember ? ',' : 0;
    hasMember = true;
    return comma;
}

void JsonWriter::separate()
{
    if (const char comma = separator())
        m_out += comma;
}

void JsonWriter::beginObject()
{
    separate();
    m_out += '{';
    m_hasMember.append(false);
}

void JsonWriter::endObject()
{
    m_hasMember.removeLast();
    m_out += '}';
}

void JsonWriter::beginArray()
{
    separate();
    m_out += '[';
    m_hasMember.append(false);
}

void JsonWriter::endArray()
{
    m_hasMember.removeLast();
    m_out += ']';
}

void JsonWriter::key(QStringView name)
{
    separate();
    appendJsonString(m_out, name);
    m_out += ':';
    m_afterKey = true;
}

JsonName::JsonName(QStringView name)
{
    appendQuoted(m_text, name, ',');
    m_text += ':';
}

void JsonWriter::key(const JsonName &name)
{
    // The name is kept with a comma before it, written or left out.
    const QByteArrayView withComma(name.m_text);
    put(0, separator() ? withComma : withComma.sliced(1));
    m_afterKey = true;
}

void JsonWriter::value(QStringView text)
{
    appendQuoted(m_out, text, separator());
}

void JsonWriter::value(qint64 number)
{
    std::array<char, 24> digits;
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    put(separator(), QByteArrayView(digits.data(), written.ptr - digits.data()));
}

void JsonWriter::put(char prefix, QByteArrayView bytes)
{
    // Resized and copied: QByteArray's own append of a view cost several
    // times the copy of a short text.
    const qsizetype start = m_out.size();
    m_out.resize(start + (prefix ? 1 : 0) + bytes.size());
    char *cursor = m_out.data() + start;
    if (prefix)
        *cursor++ = prefix;
    std::memcpy(cursor, bytes.data(), std::size_t(bytes.size()));
}

void JsonWriter::boolean(bool truth)
{
    separate();
    m_out += truth ? "true" : "false";
}

void JsonWriter::null()
{
    separate();
    m_out += "null";
}

void JsonWriter::real(double number)
{
    separate();
    // Qt drops the sign of a negative zero, which then reads back as another
    // double; PostgreSQL keeps the sign and so must the text.
    if (number == 0 && std::signbit(number))
        m_out += "-0";
    else
        m_out += QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
}
