#pragma once

#include "store/Dataset.h"

#include <QVariant>
#include <QtGlobal>

#include <cstddef>
#include <vector>

class PackedRows;
class TableInfo;

// One packed row read where it lies, for a pass's worker: a field is decoded
// when a rule reads it, and a number straight from the packed bytes, so no
// QVariant is made and dropped for each of a design's hundred columns. It
// reads exactly what the row's StoredRow reads. Filled by PackedRows::view,
// again and again, and valid only while the rows stay as they were; its
// texts borrow the packed characters. Read-only: a pass never writes.
class PassRow : public DesignRecord {
public:
    qint64 key() const { return m_key; }
    QVariant value(const QString &field) const override;
    // Throws std::logic_error.
    void setValue(const QString &field, const QVariant &value) override;
    int integer(const QString &field) const override;
    bool logical(const QString &field) const override;
    QString text(const QString &field) const override;
    double number(const QString &field) const override;

private:
    friend class PackedRows;
    // Where the field's value begins; nullptr for a column the table lacks.
    const char *at(const QString &field) const;
    QVariant decoded(const char *cursor) const;

    const PackedRows *m_rows = nullptr;
    const TableInfo *m_info = nullptr;
    qint64 m_key = 0;
    // Each column's tag, in the table's order.
    std::vector<const char *> m_values;
};

// Rows of a table as read, their values packed one after another into a
// buffer that is filled again and again without allocating anew. A pass's
// reader fills them and a worker makes a StoredRow of each on its own thread
// (row()), so the values a row allocates are freed by the thread that
// allocated them, and the reader's buffer stays the reader's: freeing
// another thread's memory made glibc's allocator lock between threads on
// every value of every row.
//
// A value comes back exactly as it went in: its type, a NULL's type, a null
// QString apart from an empty one.
class PackedRows {
public:
    qsizetype size() const { return qsizetype(m_keys.size()); }
    bool isEmpty() const { return m_keys.empty(); }
    qint64 key(qsizetype row) const { return m_keys[std::size_t(row)]; }
    // One row on its own; safe on any thread while nobody adds rows. Valid as
    // long as the table description it was packed with. Its texts are its
    // own, or borrow the packed characters, which spares an allocation per
    // text: such a row, and every text taken from it, is valid only until
    // the rows are cleared or filled again.
    enum class Texts { Own, Borrowed };
    StoredRow row(qsizetype row, Texts texts = Texts::Own) const;
    // The same row as a PassRow, its room reused.
    void view(qsizetype row, PassRow &into) const;
    // Empty again, the room kept.
    void clear();

    // Filling: begin a row, add every column's value in the table's order.
    void beginRow(const TableInfo &info, qint64 key);
    void add(const QVariant &value);
    void addNull(int typeId);
    void addInteger(qint64 value);
    void addInt(int value);
    void addReal(double value);
    // UTF-16 units, as SQLite and QString keep them.
    void addText(const char16_t *units, qsizetype count);
    // UTF-8 as PostgreSQL sends it: kept as it came and made a QString by
    // row(), on the worker's thread rather than the reader's.
    void addUtf8(const char *bytes, qsizetype count);
    void addBytes(const char *bytes, qsizetype count);

private:
    friend class PassRow;
    template <typename T> void put(const T &value);
    void putRaw(const void *data, std::size_t size);

    const TableInfo *m_info = nullptr;
    std::vector<char> m_bytes;
    std::size_t m_used = 0;
    std::vector<std::size_t> m_starts;
    std::vector<qint64> m_keys;
    // Values of other types, kept whole: the engines give none for the
    // program's columns, but a table may have more.
    std::vector<QVariant> m_others;
};
