#include "store/PackedRows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Four bytes, as every length and every padded payload: a text's UTF-16
// units stay aligned for QString.
enum Tag : std::uint32_t { Null, Integer, Int, Real, Text, NullText, Bytes, Other, Utf8 };

constexpr std::size_t padded(std::size_t size)
{
    return (size + 3) & ~std::size_t(3);
}

// The buffer grows by doubling, so a pass's batches stop allocating after
// their first few rows.
constexpr std::size_t FirstRoom = 64 * 1024;

} // namespace

void PackedRows::clear()
{
    m_used = 0;
    m_starts.clear();
    m_keys.clear();
    m_others.clear();
}

void PackedRows::putRaw(const void *data, std::size_t size)
{
    const std::size_t room = padded(size);
    if (m_used + room > m_bytes.size())
        m_bytes.resize(std::max({FirstRoom, 2 * m_bytes.size(), m_used + room}));
    std::memcpy(m_bytes.data() + m_used, data, size);
    m_used += room;
}

template <typename T> void PackedRows::put(const T &value)
{
    // A tag, a length or a number: four or eight bytes, no padding, copied
    // in place rather than through putRaw's copy of any size, as the reader
    // writes a few hundred of these per row.
    static_assert(sizeof value % 4 == 0);
    if (m_used + sizeof value > m_bytes.size())
        m_bytes.resize(std::max({FirstRoom, 2 * m_bytes.size(), m_used + sizeof value}));
    std::memcpy(m_bytes.data() + m_used, &value, sizeof value);
    m_used += sizeof value;
}

void PackedRows::beginRow(const TableInfo &info, qint64 key)
{
    m_info = &info;
    m_starts.push_back(m_used);
    m_keys.push_back(key);
}

void PackedRows::addNull(int typeId)
{
    put(Tag::Null);
    put(std::int32_t(typeId));
}

void PackedRows::addInteger(qint64 value)
{
    put(Tag::Integer);
    put(value);
}

void PackedRows::addInt(int value)
{
    put(Tag::Int);
    put(std::int32_t(value));
}

void PackedRows::addReal(double value)
{
    put(Tag::Real);
    put(value);
}

void PackedRows::addText(const char16_t *units, qsizetype count)
{
    put(Tag::Text);
    put(std::int32_t(count));
    putRaw(units, std::size_t(count) * sizeof(char16_t));
}

void PackedRows::addUtf8(const char *bytes, qsizetype count)
{
    put(Tag::Utf8);
    put(std::int32_t(count));
    putRaw(bytes, std::size_t(count));
}

void PackedRows::addBytes(const char *bytes, qsizetype count)
{
    put(Tag::Bytes);
    put(std::int32_t(count));
    putRaw(bytes, std::size_t(count));
}

void PackedRows::add(const QVariant &value)
{
    if (value.isNull()) {
        addNull(value.typeId());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
        addInteger(value.toLongLong());
        return;
    case QMetaType::Int:
        addInt(value.toInt());
        return;
    case QMetaType::Double:
        addReal(value.toDouble());
        return;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.isNull())
            put(Tag::NullText);
        else
            addText(reinterpret_cast<const char16_t *>(text.utf16()), text.size());
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
        addBytes(bytes.constData(), bytes.size());
        return;
    }
    default:
        put(Tag::Other);
        put(std::uint32_t(m_others.size()));
        m_others.push_back(value);
        return;
    }
}

StoredRow PackedRows::row(qsizetype row, Texts texts) const
{
    const std::size_t index = std::size_t(row);
    const char *cursor = m_bytes.data() + m_starts[index];
    const char *const end =
        m_bytes.data() + (index + 1 < m_starts.size() ? m_starts[index + 1] : m_used);
    const auto take = [&cursor]<typename T>(T &into) {
        std::memcpy(&into, cursor, sizeof into);
        cursor += sizeof into;
    };
    QVector<QVariant> values;
    values.reserve(m_info->columns().size());
    while (cursor < end) {
        Tag tag;
        take(tag);
        switch (tag) {
        case Tag::Null: {
            std::int32_t type;
            take(type);
            values.append(QVariant(QMetaType(type)));
            break;
        }
        case Tag::Integer: {
            qint64 value;
            take(value);
            values.append(QVariant(value));
            break;
        }
        case Tag::Int: {
            std::int32_t value;
            take(value);
            values.append(QVariant(int(value)));
            break;
        }
        case Tag::Real: {
            double value;
            take(value);
            values.append(QVariant(value));
            break;
        }
        case Tag::Text: {
            std::int32_t count;
            take(count);
            const auto *units = reinterpret_cast<const QChar *>(cursor);
            values.append(QVariant(texts == Texts::Borrowed && count > 0
                                       ? QString::fromRawData(units, count)
                                       : QString(units, count)));
            cursor += padded(std::size_t(count) * sizeof(char16_t));
            break;
        }
        case Tag::NullText:
            values.append(QVariant(QString()));
            break;
        case Tag::Utf8: {
            std::int32_t count;
            take(count);
            values.append(QVariant(QString::fromUtf8(cursor, count)));
            cursor += padded(std::size_t(count));
            break;
        }
        case Tag::Bytes: {
            std::int32_t count;
            take(count);
            values.append(QVariant(QByteArray(cursor, count)));
            cursor += padded(std::size_t(count));
            break;
        }
        case Tag::Other: {
            std::uint32_t other;
            take(other);
            values.append(m_others[other]);
            break;
        }
        }
    }
    return StoredRow(*m_info, std::move(values), m_keys[index]);
}
