#pragma once

#include "store/PackedRows.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// The readers of the whole-database passes, each on the engine's own client
// library under the Qt connection: Qt's drivers copy every value of a row
// into a cache of their own before the caller copies it out, and describe
// every column again on each statement, which made the reader, not the rules,
// set the pace of a pass. Both pack exactly the values Qt's driver gives, so
// a design reads the same either way.

// A statement stepped directly on the SQLite handle of a Qt connection. The
// values packed are those Qt's driver gives: an integer as qint64, a real as
// double, a text as a QString of its UTF-16 form, a blob as QByteArray and
// NULL as a null QString. Bound values go in as Qt's driver binds them.
// Throws DatabaseError with the engine's words.
class SqliteStatement {
public:
    SqliteStatement(const QSqlDatabase &db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // index counts from 1, as SQLite's do.
    void bind(int index, const QVariant &value);
    // Whether there is another row; at the end the statement is reset, which
    // lets go of the file lock.
    bool next();
    // Ready for new values; a statement stopped halfway lets go of its lock.
    void reset();

    void pack(int column, PackedRows &into) const;
    bool isNull(int column) const;
    qint64 integer(int column) const;

private:
    [[noreturn]] void fail();

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
};

// One statement read through libpq on the PGconn of a Qt QPSQL connection,
// row by row as the server sends them (libpq's single-row mode: the server
// streams the whole result while the caller works, as fast as COPY in a
// trial, where a cursor fetched 512 rows at a time took 1.2 to 2 times as
// long, pipelined or not). The values
// bound stay parameters: `sql` takes ? as Qt does and goes to the server
// with $1, $2, ... in their place.
//
// Each row's values are packed as Qt's QPSQL driver gives them, column by
// column after the key: bool, int2, int4 (and the few other types it takes
// for int) as int; int8 as qlonglong when negative and qulonglong otherwise;
// float4, float8 as double, numeric by the connection's numerical precision
// policy; bytea as QByteArray; every other type as a QString of the UTF-8 the
// server sends; NULL as a null QVariant of the column's type. Qt's reading
// of dates and times depends on its version; a result with such a column is
// left to `readThroughQt` before any row is packed, so those too read as
// the installed Qt reads them.
//
// `take` runs after every `batchRows` rows; the rows read after the last
// batch are the caller's to hand over. Errors go to `fail`, which throws:
// the server's as Qt's driver makes them (libpq's words and the SQLSTATE as
// the database text, the SQLSTATE as the native code), and a connection
// libpq found broken as a lost one (08006) whatever the server said. However the read ends, the
// connection is left without a pending result and in the transaction state it had: a read stopped
// early is cancelled on the server (outside a transaction; inside one, where a cancel would abort
// the caller's work, the rest is read and dropped).
struct PostgresPassRead {
    QString sql;
    QVariantList values;
    // The rows' table; its first `columns` result columns are packed.
    const TableInfo *info = nullptr;
    int columns = 0;
    // The result column of the row's key, an integer.
    int keyColumn = 0;
    qsizetype batchRows = 512;
};
void readPostgresRows(const QSqlDatabase &db, const PostgresPassRead &read, PackedRows &rows,
                      const std::function<void()> &take,
                      const std::function<void(const QSqlError &)> &fail,
                      const std::function<void()> &readThroughQt);

// "Cannot read the designs", the words every failed pass read begins with.
QString passReadOperation();

// The statement with Qt's positional ? placeholders numbered as PostgreSQL
// takes them ($1, $2, ...); a ? inside a quoted literal or name stays.
QByteArray numberedPlaceholders(const QString &sql);
