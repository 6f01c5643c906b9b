#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Takes the fuzz bytes apart from the front. Once they are used up every
// read gives zeros, so any input, the empty one included, is a whole case.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t *data, std::size_t size)
        : m_bytes(reinterpret_cast<const char *>(data), qsizetype(size))
    {
    }

    quint8 byte() { return m_bytes.isEmpty() ? 0 : quint8(take(1).front()); }

    // Any bit pattern, a NaN or an infinity included.
    template <typename T> T number()
    {
        T value{};
        const QByteArrayView raw = take(qsizetype(sizeof(T)));
        std::memcpy(&value, raw.data(), std::size_t(raw.size()));
        return value;
    }

    // A length byte, then up to maxSize bytes.
    QByteArray bytes(qsizetype maxSize) { return take(byte() % (maxSize + 1)).toByteArray(); }

    QByteArray rest() { return take(m_bytes.size()).toByteArray(); }

private:
    QByteArrayView take(qsizetype size)
    {
        const QByteArrayView taken = m_bytes.first(std::min(size, m_bytes.size()));
        m_bytes = m_bytes.sliced(taken.size());
        return taken;
    }

    QByteArrayView m_bytes;
};
