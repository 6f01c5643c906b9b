#pragma once

#include "store/StoreError.h"

#include <QBitArray>
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <limits>
#include <utility>

class QIODevice;

// Design files: designs of the Mechs table as JSON, the format documented in
// docs/design-format.md. Storage owns the format because it is about rows as
// stored, every column included, and both the window and the commands write
// and read it.

inline constexpr char DesignFileFormat[] = "zentrovar-designs";
inline constexpr int DesignFileVersion = 1;
// Checked before a byte is read, so a file of any size costs nothing.
inline constexpr qint64 DesignFileMaxBytes = 64 * 1024 * 1024;
inline constexpr int DesignFileMaxDesigns = 100000;

// A file that cannot be read, in words that complete "Cannot import FILE: ".
class DesignFileError : public StoreError {
public:
    using StoreError::StoreError;
};

// One column of a design as a file carries it.
struct DesignColumn {
    enum class Kind { Integer, Real, Logical, Text };
    // As the program names it for its own fields (a table made by another
    // program may spell them in another case), else as the table does.
    QString name;
    Kind kind = Kind::Text;
    // Where the column is in the table's own order (TableInfo::columns()).
    int tableIndex = -1;
    // A logical column of the engine's boolean type: it takes true/false, not 0/1.
    bool booleanType = false;
    qint64 minimum = std::numeric_limits<qint64>::min();
    qint64 maximum = std::numeric_limits<qint64>::max();
    // Characters a text column holds (PostgreSQL's varchar(n)); -1 for any number.
    int maxLength = -1;
};

// The columns of a design table in the order a file writes them: the
// program's design fields in their own order, then every other column by name
// (UTF-16 code units), so that two tables with the same columns give the same
// bytes whatever order their columns were created in. The key is left out:
// a design gets a new one wherever it is stored.
class DesignFileColumns {
public:
    // The table as the engine has it now. Throws DatabaseError.
    static DesignFileColumns fromTable(const QSqlDatabase &db, const QString &table);
    // The table the program itself creates on SQLite, for reading a file with
    // no database at hand.
    static DesignFileColumns programTable();

    const QVector<DesignColumn> &columns() const { return m_columns; }
    // -1 when the table's key is SQLite's row id.
    int keyTableIndex() const { return m_keyTableIndex; }
    QString keyColumn() const { return m_keyColumn; }
    int tableColumnCount() const { return m_tableColumnCount; }
    // Index into columns(), found without regard to case; -1 when none.
    int indexOf(const QString &name) const;

private:
    void finish();

    QVector<DesignColumn> m_columns;
    QString m_keyColumn;
    int m_keyTableIndex = -1;
    int m_tableColumnCount = 0;
    QHash<QString, int> m_byLowerName;
};

// Writes a design file as it goes: one design at a time, one line each, so a
// million designs never sit in memory. The same rows give the same bytes.
class DesignFileWriter {
public:
    // Throws DesignFileError when the device refuses a write.
    DesignFileWriter(QIODevice &out, DesignFileColumns columns);
    ~DesignFileWriter();
    DesignFileWriter(const DesignFileWriter &) = delete;
    DesignFileWriter &operator=(const DesignFileWriter &) = delete;

    // row: every column of one table row, in the table's order (the key
    // included, and left out here). summary: the labels a reader may show,
    // which an import ignores; written only when given.
    void write(const QVector<QVariant> &row,
               const QList<std::pair<QString, QString>> &summary = {});
    // Ends the list and the file. A file without it is truncated JSON, which
    // no reader takes for a shorter list.
    void finish();
    qint64 count() const { return m_count; }

private:
    void flush(bool force);

    QIODevice &m_out;
    DesignFileColumns m_columns;
    QByteArray m_buffer;
    qint64 m_count = 0;
    bool m_finished = false;
};

// One design as read: a value for each of the target's columns() (NULL as a
// null QVariant of the column's type, apart from the empty text), present
// telling which the file gave at all; unknown holds, in the file's order, the
// members the target table has no column for, with the JSON's own kinds.
struct ReadDesign {
    QVector<QVariant> values;
    QBitArray present;
    QList<std::pair<QString, QVariant>> unknown;
};

// How messages name a design of a file: "design 3 \"Vigil\"", or "design 3"
// when it has no name (NULL, or not a text).
QString designLabel(qint64 number, const QVariant &name);

// Checks a whole file against the target's columns before anything may be
// stored, and gives every design in the file's order. Throws DesignFileError
// naming the first problem: the design (its number, from 1, and its name),
// the field and why.
QVector<ReadDesign> readDesignFile(const QString &path, const DesignFileColumns &columns);
QVector<ReadDesign> readDesignFile(QIODevice &in, const DesignFileColumns &columns);
// The same for bytes already in memory (no size limit applies here).
QVector<ReadDesign> parseDesignFile(QByteArrayView data, const DesignFileColumns &columns);
