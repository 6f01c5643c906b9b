#include "store/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>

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

} // namespace

void appendJsonString(QByteArray &out, QStringView text)
{
    // Written through a cursor into room for the longest form (six bytes for
    // one UTF-16 unit), then cut to length: the report writes millions of
    // these, and byte-by-byte appends were a tenth of its time.
    const qsizetype start = out.size();
    out.resize(start + 2 + 6 * text.size());
    char *cursor = out.data() + start;
    *cursor++ = '"';
    const char16_t *unit = text.utf16();
    const char16_t *const end = unit + text.size();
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
        } else if (u < 0x20) {
            cursor = putUnicodeEscape(cursor, u);
        } else {
            *cursor++ = char(u);
        }
    }
    *cursor++ = '"';
    out.resize(cursor - out.constData());
}

void JsonWriter::separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasMember.isEmpty()) {
        if (m_hasMember.last())
            m_out += ',';
        m_hasMember.last() = true;
    }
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
    appendJsonString(m_text, name);
    m_text += ':';
}

void JsonWriter::key(const JsonName &name)
{
    separate();
    m_out.append(name.text());
    m_afterKey = true;
}

void JsonWriter::value(QStringView text)
{
    separate();
    appendJsonString(m_out, text);
}

void JsonWriter::value(qint64 number)
{
    separate();
    std::array<char, 24> digits;
    const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
    m_out.append(digits.data(), qsizetype(written.ptr - digits.data()));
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
