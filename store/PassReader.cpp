#include "store/PassReader.h"

#include "store/StoreError.h"

#include <QSqlDriver>

#include <dlfcn.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

QString passReadOperation()
{
    return QStringLiteral("Cannot read the designs");
}

SqliteStatement::SqliteStatement(const QSqlDatabase &db, const QString &sql)
{
    const QVariant handle = db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_db = *static_cast<sqlite3 *const *>(handle.data());
    if (m_db == nullptr)
        throw DatabaseError(QStringLiteral("%1: no SQLite connection").arg(passReadOperation()));
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) !=
        SQLITE_OK)
        fail();
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bind(int index, const QVariant &value)
{
    int code = SQLITE_OK;
    if (value.isNull()) {
        code = sqlite3_bind_null(m_statement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::Bool:
            code = sqlite3_bind_int(m_statement, index, value.toInt());
            break;
        case QMetaType::UInt:
        case QMetaType::LongLong:
            code = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
            code = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        default: {
            const QString text = value.toString();
            code = sqlite3_bind_text16(m_statement, index, text.utf16(),
                                       int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (code != SQLITE_OK)
        fail();
}

bool SqliteStatement::next()
{
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE)
        fail();
    sqlite3_reset(m_statement);
    return false;
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

void SqliteStatement::pack(int column, PackedRows &into) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        into.addInteger(sqlite3_column_int64(m_statement, column));
        return;
    case SQLITE_FLOAT:
        into.addReal(sqlite3_column_double(m_statement, column));
        return;
    case SQLITE_NULL:
        into.addNull(QMetaType::QString);
        return;
    case SQLITE_BLOB:
        into.addBytes(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                      sqlite3_column_bytes(m_statement, column));
        return;
    default:
        into.addText(static_cast<const char16_t *>(sqlite3_column_text16(m_statement, column)),
                     sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(char16_t)));
        return;
    }
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

// With the engine's words, taken before the reset that frees the lock.
void SqliteStatement::fail()
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(m_db)).simplified();
    sqlite3_reset(m_statement);
    throw DatabaseError(text.isEmpty() ? QStringLiteral("the database gave no reason") : text);
}

QByteArray numberedPlaceholders(const QString &sql)
{
    QString numbered;
    numbered.reserve(sql.size() + 16);
    QChar quote;
    int count = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            // A doubled quote closes and opens again, which comes to the same.
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            numbered += u'$' + QString::number(++count);
            continue;
        }
        numbered += c;
    }
    return numbered.toUtf8();
}

namespace {

// The type numbers Qt's QPSQL driver decodes (qDecodePSQLType); 2278 is
// what it takes for oid.
enum : Oid {
    BoolType = 16,
    ByteaType = 17,
    Int8Type = 20,
    Int2Type = 21,
    Int4Type = 23,
    RegprocType = 24,
    XidType = 28,
    CidType = 29,
    Float4Type = 700,
    Float8Type = 701,
    AbstimeType = 702,
    ReltimeType = 703,
    DateType = 1082,
    TimeType = 1083,
    TimestampType = 1114,
    TimestampTzType = 1184,
    TimeTzType = 1266,
    NumericType = 1700,
    QtOidType = 2278,
};

enum class Kind { Bool, Int4, OtherInt, Int8, Real, Numeric, Bytes, Text, LeftToQt };

struct Column {
    Kind kind = Kind::Text;
    int nullType = QMetaType::QString;
};

Column columnOf(Oid type)
{
    switch (type) {
    case BoolType:
        return {Kind::Bool, QMetaType::Bool};
    case Int8Type:
        return {Kind::Int8, QMetaType::LongLong};
    case Int2Type:
    case Int4Type:
        return {Kind::Int4, QMetaType::Int};
    case QtOidType:
    case RegprocType:
    case XidType:
    case CidType:
        return {Kind::OtherInt, QMetaType::Int};
    case Float4Type:
    case Float8Type:
        return {Kind::Real, QMetaType::Double};
    case NumericType:
        return {Kind::Numeric, QMetaType::Double};
    case ByteaType:
        return {Kind::Bytes, QMetaType::QByteArray};
    case AbstimeType:
    case ReltimeType:
    case DateType:
    case TimeType:
    case TimeTzType:
    case TimestampType:
    case TimestampTzType:
        return {Kind::LeftToQt, QMetaType::UnknownType};
    default:
        return {Kind::Text, QMetaType::QString};
    }
}

// An int2 or int4 as the server writes it; what atoi() makes of it.
int parseInt(const char *text, int length)
{
    int value = 0;
    std::from_chars(text, text + length, value);
    return value;
}

// A real as Qt's driver reads it: the nearest double, the server's NaN and
// infinities included; a text no double holds reads as an invalid QVariant.
bool parseReal(const char *text, int length, double &value)
{
    const auto [end, error] = std::from_chars(text, text + length, value);
    return error == std::errc() && end == text + length;
}

// libpq as Qt's PostgreSQL driver loaded it. Linked into the program, it
// would load itself and the nine libraries it needs (TLS, Kerberos, LDAP)
// into every start, the windows' included: about 7 ms of each. A pass on
// PostgreSQL reads through a connection the driver made, so by then the
// library is in the process, and the same soname finds that one.
struct Libpq {
    decltype(&::PQcancel) cancel = nullptr;
    decltype(&::PQclear) clear = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;
    decltype(&::PQfreeCancel) freeCancel = nullptr;
    decltype(&::PQfreemem) freemem = nullptr;
    decltype(&::PQftype) ftype = nullptr;
    decltype(&::PQgetCancel) getCancel = nullptr;
    decltype(&::PQgetResult) getResult = nullptr;
    decltype(&::PQgetisnull) getisnull = nullptr;
    decltype(&::PQgetlength) getlength = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    decltype(&::PQnfields) nfields = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQresultErrorField) resultErrorField = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQsendQueryParams) sendQueryParams = nullptr;
    decltype(&::PQsetSingleRowMode) setSingleRowMode = nullptr;
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQtransactionStatus) transactionStatus = nullptr;
    decltype(&::PQunescapeBytea) unescapeBytea = nullptr;
};

// Null where the library or one of its functions cannot be found; the pass
// then reads through Qt.
const Libpq *loadedLibpq()
{
    static const std::optional<Libpq> loaded = []() -> std::optional<Libpq> {
        void *library = dlopen("libpq.so.5", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
            return std::nullopt;
        Libpq pq;
        bool complete = true;
        const auto find = [&](auto &function, const char *name) {
            function =
                reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            complete = complete && function != nullptr;
        };
        find(pq.cancel, "PQcancel");
        find(pq.clear, "PQclear");
        find(pq.errorMessage, "PQerrorMessage");
        find(pq.freeCancel, "PQfreeCancel");
        find(pq.freemem, "PQfreemem");
        find(pq.ftype, "PQftype");
        find(pq.getCancel, "PQgetCancel");
        find(pq.getResult, "PQgetResult");
        find(pq.getisnull, "PQgetisnull");
        find(pq.getlength, "PQgetlength");
        find(pq.getvalue, "PQgetvalue");
        find(pq.nfields, "PQnfields");
        find(pq.ntuples, "PQntuples");
        find(pq.resultErrorField, "PQresultErrorField");
        find(pq.resultStatus, "PQresultStatus");
        find(pq.sendQueryParams, "PQsendQueryParams");
        find(pq.setSingleRowMode, "PQsetSingleRowMode");
        find(pq.status, "PQstatus");
        find(pq.transactionStatus, "PQtransactionStatus");
        find(pq.unescapeBytea, "PQunescapeBytea");
        if (!complete)
            return std::nullopt;
        return pq;
    }();
    return loaded ? &*loaded : nullptr;
}

class PostgresRead {
public:
    PostgresRead(const Libpq &pq, PGconn *connection, const PostgresPassRead &read,
                 PackedRows &rows, QSql::NumericalPrecisionPolicy precision)
        : m_pq(pq), m_connection(connection), m_read(read), m_rows(rows), m_precision(precision)
    {
    }
    ~PostgresRead() { finish(); }
    PostgresRead(const PostgresRead &) = delete;
    PostgresRead &operator=(const PostgresRead &) = delete;

    // False when the statement could not be sent.
    bool start()
    {
        // As Qt's driver does before each statement: a result left unread
        // would make libpq refuse the next.
        discardResults();
        m_inTransaction = m_pq.transactionStatus(m_connection) != PQTRANS_IDLE;
        const QByteArray sql = numberedPlaceholders(m_read.sql);
        std::vector<QByteArray> texts;
        std::vector<const char *> values;
        texts.reserve(std::size_t(m_read.values.size()));
        for (const QVariant &value : m_read.values) {
            if (value.isNull()) {
                texts.emplace_back();
                values.push_back(nullptr);
                continue;
            }
            texts.push_back(value.typeId() == QMetaType::Bool
                                ? QByteArray(value.toBool() ? "true" : "false")
                                : value.toString().toUtf8());
            values.push_back(texts.back().constData());
        }
        // Text both ways: the server's text is what Qt's driver reads, so a
        // value parses to what it parses to there, and a binary int4 saved
        // nothing measurable.
        if (m_pq.sendQueryParams(m_connection, sql.constData(), int(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0) == 0)
            return false;
        m_pending = true;
        m_pq.setSingleRowMode(m_connection);
        return true;
    }

    enum class Outcome { Done, Failed, LeftToQt };
    // Packs the rows, calling take after every batch; on Failed, error() says why.
    Outcome read(const std::function<void()> &take)
    {
        bool described = false;
        for (;;) {
            const std::unique_ptr<PGresult, void (*)(PGresult *)> result(
                m_pq.getResult(m_connection), m_pq.clear);
            if (!result)
                break;
            const ExecStatusType status = m_pq.resultStatus(result.get());
            if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
                m_error = makeError(result.get());
                // The statement is over: what follows is its end.
                discardResults();
                m_pending = false;
                return Outcome::Failed;
            }
            // The statement's last result: nothing left to cancel.
            if (status == PGRES_TUPLES_OK)
                m_pending = false;
            if (!described) {
                described = true;
                if (!describe(result.get()))
                    return Outcome::LeftToQt;
            }
            const int count = m_pq.ntuples(result.get());
            for (int row = 0; row < count; ++row) {
                pack(result.get(), row);
                if (m_rows.size() >= m_read.batchRows)
                    take();
            }
        }
        m_pending = false;
        return Outcome::Done;
    }

    QSqlError error() const { return m_error; }
    // Whether the connection was lost before the statement went out.
    QSqlError sendError() const { return makeError(nullptr); }

private:
    bool describe(const PGresult *result)
    {
        m_columns.clear();
        const int fields = m_pq.nfields(result);
        for (int i = 0; i < fields; ++i) {
            const Column column = columnOf(m_pq.ftype(result, i));
            if (column.kind == Kind::LeftToQt)
                return false;
            m_columns.push_back(column);
        }
        return true;
    }

    void pack(const PGresult *result, int row)
    {
        const char *key = m_pq.getvalue(result, row, m_read.keyColumn);
        qint64 keyValue = 0;
        std::from_chars(key, key + m_pq.getlength(result, row, m_read.keyColumn), keyValue);
        m_rows.beginRow(*m_read.info, keyValue);
        for (int i = 0; i < m_read.columns; ++i) {
            const Column &column = m_columns[std::size_t(i)];
            if (m_pq.getisnull(result, row, i)) {
                m_rows.addNull(column.nullType);
                continue;
            }
            const char *text = m_pq.getvalue(result, row, i);
            const int length = m_pq.getlength(result, row, i);
            switch (column.kind) {
            case Kind::Int4:
                m_rows.addInt(parseInt(text, length));
                break;
            case Kind::Text:
                m_rows.addUtf8(text, length);
                break;
            case Kind::Bool:
                m_rows.add(QVariant(text[0] == 't'));
                break;
            case Kind::OtherInt:
                m_rows.addInt(std::atoi(text));
                break;
            case Kind::Int8: {
                const QByteArray digits = QByteArray::fromRawData(text, length);
                if (text[0] == '-')
                    m_rows.addInteger(digits.toLongLong());
                else
                    m_rows.add(QVariant(digits.toULongLong()));
                break;
            }
            case Kind::Real: {
                double value = 0;
                if (parseReal(text, length, value))
                    m_rows.addReal(value);
                else
                    m_rows.add(QVariant());
                break;
            }
            case Kind::Numeric:
                packNumeric(text, length);
                break;
            case Kind::Bytes: {
                std::size_t size = 0;
                unsigned char *bytes =
                    m_pq.unescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
                m_rows.addBytes(reinterpret_cast<const char *>(bytes), qsizetype(size));
                m_pq.freemem(bytes);
                break;
            }
            case Kind::LeftToQt:
                break;
            }
        }
    }

    void packNumeric(const char *text, int length)
    {
        if (m_precision == QSql::HighPrecision) {
            m_rows.addUtf8(text, length);
            return;
        }
        double value = 0;
        if (!parseReal(text, length, value)) {
            m_rows.add(QVariant());
            return;
        }
        switch (m_precision) {
        case QSql::LowPrecisionInt64:
            m_rows.addInteger(qint64(value));
            return;
        case QSql::LowPrecisionInt32:
            m_rows.addInt(int(value));
            return;
        default:
            m_rows.addReal(value);
            return;
        }
    }

    // As Qt's driver makes its errors: libpq's words and, when the server
    // sent one, its SQLSTATE after them, which is the native code too. A
    // connection libpq found broken is lost, whatever the server said.
    QSqlError makeError(const PGresult *result) const
    {
        QString text = QString::fromUtf8(m_pq.errorMessage(m_connection));
        QString state;
        if (result) {
            state = QString::fromLatin1(m_pq.resultErrorField(result, PG_DIAG_SQLSTATE));
            text += QStringLiteral("(%1)").arg(state);
        }
        if (m_pq.status(m_connection) == CONNECTION_BAD && !state.startsWith(u"08") &&
            !state.startsWith(u"57P"))
            state = QStringLiteral("08006");
        return QSqlError(QStringLiteral("QPSQL: Unable to get result"), text,
                         QSqlError::StatementError, state);
    }

    void discardResults()
    {
        while (PGresult *result = m_pq.getResult(m_connection))
            m_pq.clear(result);
    }

    // A read stopped early (the caller's take threw, or a column is left to
    // Qt) still has rows coming. Outside a transaction the server is told to
    // stop; inside one a cancel would abort the caller's transaction, so the
    // rest is read and dropped. A statement whose end has come is not
    // cancelled: the server ignores a cancel between statements, but there
    // is no need to ask.
    void finish()
    {
        if (!m_pending) {
            discardResults();
            return;
        }
        m_pending = false;
        if (!m_inTransaction) {
            if (PGcancel *cancel = m_pq.getCancel(m_connection)) {
                char reason[256];
                m_pq.cancel(cancel, reason, int(sizeof reason));
                m_pq.freeCancel(cancel);
            }
        }
        discardResults();
    }

    const Libpq &m_pq;
    PGconn *m_connection;
    const PostgresPassRead &m_read;
    PackedRows &m_rows;
    QSql::NumericalPrecisionPolicy m_precision;
    std::vector<Column> m_columns;
    QSqlError m_error;
    bool m_pending = false;
    bool m_inTransaction = false;
};

} // namespace

void readPostgresRows(const QSqlDatabase &db, const PostgresPassRead &read, PackedRows &rows,
                      const std::function<void()> &take,
                      const std::function<void(const QSqlError &)> &fail,
                      const std::function<void()> &readThroughQt)
{
    const QVariant handle = db.driver()->handle();
    PGconn *connection = nullptr;
    // Qt names the type after the struct PGconn stands for, in some versions.
    if (handle.isValid() &&
        (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0))
        connection = *static_cast<PGconn *const *>(handle.data());
    if (connection == nullptr)
        throw DatabaseError(
            QStringLiteral("%1: no PostgreSQL connection").arg(passReadOperation()));
    const Libpq *pq = loadedLibpq();
    if (pq == nullptr) {
        readThroughQt();
        return;
    }
    {
        PostgresRead reading(*pq, connection, read, rows, db.numericalPrecisionPolicy());
        if (!reading.start())
            fail(reading.sendError());
        switch (reading.read(take)) {
        case PostgresRead::Outcome::Done:
            return;
        case PostgresRead::Outcome::Failed:
            fail(reading.error());
            return;
        case PostgresRead::Outcome::LeftToQt:
            // Stopped before Qt's statement starts.
            break;
        }
    }
    rows.clear();
    readThroughQt();
}
