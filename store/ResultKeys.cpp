/*
 * Keeps the keys as shown in m_keys and, when that is not the key order, the same keys sorted in
 * m_sorted. Lookups search whichever list is sorted, so a change in that mode must reach both.
 * assign picks the mode, and the other methods follow it.
 */
#include "store/ResultKeys.h"

#include <algorithm>

void ResultKeys::assign(QVector<qint64> keys, bool keyOrder)
{
    m_keys = std::move(keys);
    m_keyOrder = keyOrder;
    m_sorted.clear();
    if (!keyOrder) {
        m_sorted = m_keys;
        std::sort(m_sorted.begin(), m_sorted.end());
    }
}

void ResultKeys::clear()
{
    m_keys.clear();
    m_keys.squeeze();
    m_sorted.clear();
    m_sorted.squeeze();
}

bool ResultKeys::contains(qint64 key) const
{
    const QVector<qint64> &sorted = m_keyOrder ? m_keys : m_sorted;
    return std::binary_search(sorted.cbegin(), sorted.cend(), key);
}

std::optional<int> ResultKeys::rowOf(qint64 key) const
{
    if (m_keyOrder) {
        const auto it = std::lower_bound(m_keys.cbegin(), m_keys.cend(), key);
        if (it == m_keys.cend() || *it != key)
            return std::nullopt;
        return int(it - m_keys.cbegin());
    }
    if (!contains(key))
        return std::nullopt;
    // The sorted copy knows no rows, so a key that is present costs a linear scan here; an absent
    // one stopped at the binary search.
    return int(std::find(m_keys.cbegin(), m_keys.cend(), key) - m_keys.cbegin());
}

int ResultKeys::add(qint64 key, int row)
{
    if (m_keyOrder) {
        // The caller's row is ignored here: 15 added to 10, 20 goes to row 1.
        const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key);
        row = int(at - m_keys.begin());
    } else {
        row = std::clamp(row, 0, int(m_keys.size()));
        m_sorted.insert(std::lower_bound(m_sorted.begin(), m_sorted.end(), key), key);
    }
    m_keys.insert(row, key);
    return row;
}

void ResultKeys::removeAt(qsizetype row)
{
    if (!m_keyOrder) {
        // Must come before m_keys loses the row, since the key is read from there.
        const auto at = std::lower_bound(m_sorted.begin(), m_sorted.end(), m_keys[row]);
        if (at != m_sorted.end() && *at == m_keys[row])
            m_sorted.erase(at);
    }
    m_keys.remove(row);
}

void ResultKeys::append(const QVector<qint64> &keys)
{
    Q_ASSERT(m_keyOrder);
    Q_ASSERT(keys.isEmpty() || m_keys.isEmpty() || keys.first() > m_keys.last());
    m_keys.append(keys);
}

void ResultKeys::keepOnly(const QSet<qint64> &keys)
{
    const auto dropped = [&keys](qint64 key) { return !keys.contains(key); };
    m_keys.removeIf(dropped);
    m_sorted.removeIf(dropped);
}
