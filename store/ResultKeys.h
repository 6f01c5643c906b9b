#pragma once

#include <QSet>
#include <QVector>

#include <optional>
#include <span>

// The keys of a result in the order its rows show. In the keys' own order
// the list is its own index; in another order (a column the user sorts by)
// a sorted copy answers "is this key in the result" in a binary search, so
// work that asks it for every design stays linear.
class ResultKeys {
public:
    // keyOrder: the keys come sorted by themselves.
    void assign(QVector<qint64> keys, bool keyOrder);
    void clear();

    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    qint64 operator[](qsizetype row) const { return m_keys[row]; }
    std::span<const qint64> rows(qsizetype first, qsizetype count) const
    {
        return std::span<const qint64>(m_keys.cbegin(), m_keys.cend())
            .subspan(std::size_t(first), std::size_t(count));
    }

    bool contains(qint64 key) const;
    // The row of a key, nothing when the result lacks it.
    std::optional<int> rowOf(qint64 key) const;

    // A key new to the result: where the key order puts it, and in another
    // order at `row` (the new design's own place, last), since where its
    // values would sort it is the engine's to say. Returns its row.
    int add(qint64 key, int row);
    void removeAt(qsizetype row);
    // Keys read after the others, in the keys' own order only: each is
    // larger than every key there.
    void append(const QVector<qint64> &keys);
    // Keeps the keys of the set, in the order they stand.
    void keepOnly(const QSet<qint64> &keys);

private:
    QVector<qint64> m_keys;
    // Empty in the keys' own order.
    QVector<qint64> m_sorted;
    bool m_keyOrder = true;
};
