/*
 * Packs table rows into one reusable byte buffer and reads them back, either as a whole StoredRow
 * or field by field through a PassRow. A row is its start offset, its key and a run of tagged
 * values, with no length stored; it ends where the next row starts, or at m_used. Filling
 * therefore goes beginRow first, then one add call per column in the table's order. Decoding and
 * skipping both walk the tags, so they must agree with the add methods on each tag's payload size.
 * Adding or clearing rows invalidates the pointers a PassRow holds and the texts borrowed from the
 * buffer.
 */
#include "store/PackedRows.h"

#include "store/TableInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

// Four bytes, as every length and every padded payload: a text's UTF-16
// units stay aligned for QString.
enum Tag : std::uint32_t { Null, Integer, Int, Real, Text, NullText, Bytes, Other, Utf8 };

constexpr std::size_t padded(std::size_t size)
{
    // Rounds up to a multiple of four: 0 stays 0, 5 becomes 8, 8 stays 8.
    return (size + 3) & ~std::size_t(3);
}

// The buffer grows by doubling, so a pass's batches stop allocating after
// their first few rows.
constexpr std::size_t FirstRoom = 64 * 1024;

} // namespace

void PackedRows::clear()
{
    // m_bytes keeps its size, which serves as the room available; m_used alone says how much of it
    // is filled. m_others must empty along with the rows, since packed values refer to it by
    // index.
    m_used = 0;
    m_starts.clear();
    m_keys.clear();
    m_others.clear();
}

void PackedRows::putRaw(const void *data, std::size_t size)
{
    const std::size_t room = padded(size);
    // The last candidate covers a value too big for a doubled buffer. With 65,536 bytes of room,
    // 65,000 used and 1,000 to add, the room becomes 131,072. Growing may move the bytes, which is
    // why rows are kept as offsets and not as pointers.
    if (m_used + room > m_bytes.size())
        m_bytes.resize(std::max({FirstRoom, 2 * m_bytes.size(), m_used + room}));
    // The padding bytes are left unwritten; readers step over them using the stored size.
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
    // One description serves every row held, the last one given, so a fill must keep to a single
    // table.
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
    // The count is in UTF-16 units, not bytes: three units take 4 bytes of tag, 4 of count and 6
    // padded to 8, 16 in all.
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
        // In Qt 6 a variant holding a null QString is not itself null, so it gets past the first
        // check; a tag of its own keeps it from coming back as an empty text.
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
    // A bool, for example, lands here: the variant goes whole into m_others and the buffer holds
    // only its index.
    default:
        put(Tag::Other);
        put(std::uint32_t(m_others.size()));
        m_others.push_back(value);
        return;
    }
}

namespace {

template <typename T> T read(const char *&cursor)
{
    T value;
    // Copied rather than read through a cast pointer, because an eight-byte number is only sure of
    // four-byte alignment here.
    std::memcpy(&value, cursor, sizeof value);
    cursor += sizeof value;
    return value;
}

// The value at the cursor, the cursor moved past it.
QVariant decode(const char *&cursor, PackedRows::Texts texts, const std::vector<QVariant> &others)
{
    switch (read<Tag>(cursor)) {
    case Tag::Null:
        return QVariant(QMetaType(read<std::int32_t>(cursor)));
    case Tag::Integer:
        return QVariant(read<qint64>(cursor));
    case Tag::Int:
        return QVariant(int(read<std::int32_t>(cursor)));
    case Tag::Real:
        return QVariant(read<double>(cursor));
    case Tag::Text: {
        const std::int32_t count = read<std::int32_t>(cursor);
        const auto *units = reinterpret_cast<const QChar *>(cursor);
        cursor += padded(std::size_t(count) * sizeof(char16_t));
        // A borrowed text points into the buffer without copying. An empty one has nothing to
        // borrow and comes back empty, not null.
        return QVariant(texts == PackedRows::Texts::Borrowed && count > 0
                            ? QString::fromRawData(units, count)
                            : QString(units, count));
    }
    case Tag::NullText:
        return QVariant(QString());
    case Tag::Utf8: {
        const std::int32_t count = read<std::int32_t>(cursor);
        const char *bytes = cursor;
        cursor += padded(std::size_t(count));
        // Converting makes a new string, so this text is the caller's own even when borrowed texts
        // were asked for.
        return QVariant(QString::fromUtf8(bytes, count));
    }
    case Tag::Bytes: {
        const std::int32_t count = read<std::int32_t>(cursor);
        const char *bytes = cursor;
        cursor += padded(std::size_t(count));
        return QVariant(QByteArray(bytes, count));
    }
    case Tag::Other:
        return others[read<std::uint32_t>(cursor)];
    }
    return QVariant();
}

// The cursor moved past the value at it.
void skip(const char *&cursor)
{
    // Must advance exactly as far as decode does for each tag; a difference would misplace every
    // later column of the row.
    switch (read<Tag>(cursor)) {
    case Tag::Null:
    case Tag::Int:
    case Tag::Other:
        cursor += 4;
        return;
    case Tag::Integer:
    case Tag::Real:
        cursor += 8;
        return;
    case Tag::Text:
        // The right side of += is evaluated first, so the count is read and passed before the
        // payload is added. For three units the cursor moves 4 and then 8 bytes.
        cursor += padded(std::size_t(read<std::int32_t>(cursor)) * sizeof(char16_t));
        return;
    case Tag::Utf8:
    case Tag::Bytes:
        cursor += padded(std::size_t(read<std::int32_t>(cursor)));
        return;
    case Tag::NullText:
        return;
    }
}

Tag tagAt(const char *cursor)
{
    // The cursor is taken by value, so the caller's pointer stays on the tag.
    return read<Tag>(cursor);
}

template <typename T> T payloadAt(const char *cursor)
{
    cursor += sizeof(Tag);
    return read<T>(cursor);
}

} // namespace

StoredRow PackedRows::row(qsizetype row, Texts texts) const
{
    // The index is not checked; it must lie between 0 and size() - 1.
    const std::size_t index = std::size_t(row);
    const char *cursor = m_bytes.data() + m_starts[index];
    const char *const end =
        m_bytes.data() + (index + 1 < m_starts.size() ? m_starts[index + 1] : m_used);
    QVector<QVariant> values;
    values.reserve(m_info->columns().size());
    while (cursor < end)
        values.append(decode(cursor, texts, m_others));
    return StoredRow(*m_info, std::move(values), m_keys[index]);
}

void PackedRows::view(qsizetype row, PassRow &into) const
{
    const std::size_t index = std::size_t(row);
    const char *cursor = m_bytes.data() + m_starts[index];
    const char *const end =
        m_bytes.data() + (index + 1 < m_starts.size() ? m_starts[index + 1] : m_used);
    into.m_rows = this;
    into.m_info = m_info;
    into.m_key = m_keys[index];
    // Clearing keeps the vector's capacity, so one PassRow can go over many rows without
    // allocating for each.
    into.m_values.clear();
    while (cursor < end) {
        into.m_values.push_back(cursor);
        skip(cursor);
    }
}

const char *PassRow::at(const QString &field) const
{
    const int index = m_info->columnIndex(requireKnown(field));
    // A row packed with fewer values than the table has columns gives nullptr for the rest.
    return index >= 0 && std::size_t(index) < m_values.size() ? m_values[std::size_t(index)]
                                                              : nullptr;
}

QVariant PassRow::decoded(const char *cursor) const
{
    return cursor ? decode(cursor, PackedRows::Texts::Borrowed, m_rows->m_others) : QVariant();
}

QVariant PassRow::value(const QString &field) const
{
    // Looks the name up without requireKnown, unlike at(); a negative index gives an invalid
    // QVariant.
    const int index = m_info->columnIndex(field);
    return index >= 0 && std::size_t(index) < m_values.size()
               ? decoded(m_values[std::size_t(index)])
               : QVariant();
}

void PassRow::setValue(const QString &, const QVariant &)
{
    throw std::logic_error("a pass's rows are read-only");
}

// The numbers and the NULLs the engines give are read from the bytes; every
// other value goes through the QVariant the row's StoredRow holds, so both
// read alike by construction.
int PassRow::integer(const QString &field) const
{
    const char *cursor = at(field);
    if (cursor && tagAt(cursor) == Tag::Integer)
        return fieldIntegerToInteger(payloadAt<qint64>(cursor));
    if (cursor && tagAt(cursor) == Tag::Null)
        return 0;
    // A value tagged Int and an absent column both end here, the latter as an invalid QVariant.
    return fieldToInteger(decoded(cursor));
}

bool PassRow::logical(const QString &field) const
{
    const char *cursor = at(field);
    if (cursor && tagAt(cursor) == Tag::Integer)
        return payloadAt<qint64>(cursor) != 0;
    if (cursor && tagAt(cursor) == Tag::Null)
        return false;
    return fieldToLogical(decoded(cursor));
}

QString PassRow::text(const QString &field) const
{
    const char *cursor = at(field);
    if (cursor && tagAt(cursor) == Tag::Text) {
        // The characters start eight bytes in, after the tag and the count.
        const char *units = cursor + sizeof(Tag) + sizeof(std::int32_t);
        const std::int32_t count = payloadAt<std::int32_t>(cursor);
        return count > 0 ? QString::fromRawData(reinterpret_cast<const QChar *>(units), count)
                         : QString(reinterpret_cast<const QChar *>(units), count);
    }
    if (cursor && tagAt(cursor) == Tag::Null)
        return QString();
    return fieldToText(decoded(cursor));
}

double PassRow::number(const QString &field) const
{
    const char *cursor = at(field);
    if (cursor && tagAt(cursor) == Tag::Real) {
        const double number = payloadAt<double>(cursor);
        // NaN and the infinities read as 0.
        return std::isfinite(number) ? number : 0.0;
    }
    // Whole numbers beyond 2^53 may round: 9007199254740993 reads as 9007199254740992.
    if (cursor && tagAt(cursor) == Tag::Integer)
        return double(payloadAt<qint64>(cursor));
    if (cursor && tagAt(cursor) == Tag::Null)
        return 0.0;
    return fieldToNumber(decoded(cursor));
}
