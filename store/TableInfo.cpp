#include "store/TableInfo.h"

#include "model/DesignFields.h"

#include "store/SqlSupport.h"
#include "store/StoreError.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace {

constexpr QChar likeEscape = u'\\';

// Asked once per table resolved: whether the server has the ICU root
// collation. An ICU collation is there for every encoding (collencoding -1).
TableInfo::CaseFolding postgresFolding(const QSqlDatabase &db)
{
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("SELECT 1 FROM pg_catalog.pg_collation "
                                  "WHERE collname = 'und-x-icu' AND collprovider = 'i'")) &&
        probe.next())
        return TableInfo::CaseFolding::IcuLower;
    return TableInfo::CaseFolding::ServerLower;
}

} // namespace

TableInfo TableInfo::resolve(const QSqlDatabase &db, const QString &table,
                             const QStringList &requiredColumns)
{
    if (!db.isOpen())
        throw DatabaseError(QStringLiteral("The design database is not open"));

    // The driver lists no tables and no columns when it cannot read the
    // schema (another program holding an SQLite file locked past the busy
    // wait), which would read as a table that does not exist.
    if (db.driverName() == u"QSQLITE") {
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            throw DatabaseError(QStringLiteral("Cannot read the tables of the design database: %1")
                                    .arg(engineMessage(probe.lastError())));
    }

    TableInfo info;
    info.m_db = db;
    info.m_folding = isSqlite(db) ? CaseFolding::SqliteFunction : postgresFolding(db);
    const QStringList tables = db.tables(QSql::Tables);
    for (const QString &name : tables) {
        if (name.compare(table, Qt::CaseInsensitive) == 0) {
            info.m_name = name;
            break;
        }
    }
    if (info.m_name.isEmpty())
        throw DatabaseError(QStringLiteral("Table %1 does not exist").arg(table));
    info.m_quotedTable = db.driver()->escapeIdentifier(info.m_name, QSqlDriver::TableName);

    const QSqlRecord record = db.record(info.m_name);
    // The driver answers a description it could not read (a lock held past
    // the busy wait) with no columns at all, which would read as a table
    // lacking every field.
    if (record.isEmpty())
        throw DatabaseError(
            QStringLiteral("Cannot read the columns of table %1; another program may hold the "
                           "database locked")
                .arg(table));
    for (int i = 0; i < record.count(); ++i) {
        info.m_columns.append(record.fieldName(i));
        info.m_byName.insert(record.fieldName(i), i);
        info.m_byLowerName.insert(record.fieldName(i).toLower(), i);
    }

    QStringList missing;
    for (const QString &column : requiredColumns) {
        const int index = info.columnIndex(column);
        if (index < 0)
            missing.append(column);
        else
            info.m_byName.insert(column, index);
    }
    if (!missing.isEmpty())
        throw DatabaseError(QStringLiteral("Table %1 lacks the column%2 %3")
                                .arg(table, missing.size() == 1 ? QString() : QStringLiteral("s"),
                                     missing.join(QStringLiteral(", "))));
    info.indexDesignFields();
    return info;
}

void TableInfo::FieldIndex::add(const QChar *text, int column)
{
    if (m_slots.empty())
        m_slots.assign(Slots, {nullptr, Unknown});
    std::size_t at = slot(text);
    while (m_slots[at].first && m_slots[at].first != text)
        at = (at + 1) & (Slots - 1);
    m_slots[at] = {text, column};
}

void TableInfo::indexDesignFields()
{
    auto index = std::make_shared<FieldIndex>();
    for (const FieldDef &field : designFields())
        index->add(field.name.constData(), columnIndex(field.name));
    m_fieldIndex = std::move(index);
}

int TableInfo::columnIndex(const QString &field) const
{
    if (m_fieldIndex) {
        if (const int known = m_fieldIndex->find(field.constData()); known != FieldIndex::Unknown)
            return known;
    }
    const auto exact = m_byName.constFind(field);
    if (exact != m_byName.constEnd())
        return *exact;
    return m_byLowerName.value(field.toLower(), -1);
}

TableInfo::RowKey TableInfo::rowKey(const QString &asked) const
{
    const QSqlIndex primary = m_db.primaryIndex(m_name);
    if (primary.count() == 1 && isIntegerType(primary.field(0).metaType().id()))
        return {primary.fieldName(0), quotedColumn(primary.fieldName(0)), false};
    if (isSqlite(m_db))
        return {QStringLiteral("rowid"), QStringLiteral("rowid"), true};
    throw DatabaseError(QStringLiteral("Table %1 needs an integer primary key").arg(asked));
}

QString TableInfo::quotedColumn(const QString &field) const
{
    const int index = columnIndex(field);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Field '%1' not found").arg(field));
    return m_db.driver()->escapeIdentifier(m_columns[index], QSqlDriver::FieldName);
}

QString TableInfo::likeTerm(const QString &quotedColumn, bool asciiText) const
{
    // The driver writes the escape as a literal of its engine: a PostgreSQL
    // server that still reads backslashes in literals as escapes needs '\\'.
    QSqlField escape{QString(), QMetaType(QMetaType::QString)};
    escape.setValue(QString(likeEscape));
    const QString escapeLiteral = m_db.driver()->formatValue(escape);
    // Both sides are folded by the engine, never the pattern by the program:
    // Qt's folding and PostgreSQL's lower() differ on a few letters (final
    // sigma), and a pattern folded one way would miss a name folded the other.
    // The pattern's fold is a constant of the statement, worked out once.
    const auto fold = [this, asciiText](const QString &operand) {
        switch (m_folding) {
        case CaseFolding::SqliteFunction:
            if (asciiText)
                return operand;
            return QString::fromUtf16(sqliteFoldFunction) + QLatin1Char('(') + operand +
                   QLatin1Char(')');
        case CaseFolding::IcuLower:
            return QStringLiteral("lower(CAST(%1 AS TEXT) COLLATE \"und-x-icu\")").arg(operand);
        case CaseFolding::ServerLower:
            break;
        }
        return QStringLiteral("lower(CAST(%1 AS TEXT))").arg(operand);
    };
    return fold(quotedColumn) + QStringLiteral(" LIKE ") + fold(QStringLiteral("?")) +
           QStringLiteral(" ESCAPE ") + escapeLiteral;
}

QString TableInfo::orderTerm(const QString &field, bool foldCase) const
{
    const QString column = quotedColumn(field);
    if (!foldCase)
        return column;
    switch (m_folding) {
    case CaseFolding::SqliteFunction:
        // The function hands ASCII text back as it is, for LIKE to fold; its
        // result's ASCII letters are lowered here. BINARY compares the UTF-8
        // bytes, which is code point order.
        return QStringLiteral("lower(%1(%2))").arg(QString::fromUtf16(sqliteFoldFunction), column);
    case CaseFolding::IcuLower:
        // "C" compares bytes, as SQLite does: the ICU collation would order
        // by language rules of its own.
        return QStringLiteral("lower(CAST(%1 AS TEXT) COLLATE \"und-x-icu\") COLLATE \"C\"")
            .arg(column);
    case CaseFolding::ServerLower:
        break;
    }
    return QStringLiteral("lower(CAST(%1 AS TEXT)) COLLATE \"C\"").arg(column);
}

QString TableInfo::likeCondition(const QStringList &fields, const QString &text,
                                 const QString &qualifier) const
{
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    QStringList terms;
    for (const QString &field : fields)
        terms.append(likeTerm(qualifier.isEmpty()
                                  ? quotedColumn(field)
                                  : qualifier + QLatin1Char('.') + quotedColumn(field),
                              ascii));
    return QLatin1Char('(') + terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString containsPattern(const QString &text)
{
    QString pattern = text;
    pattern.replace(likeEscape, QString(2, likeEscape));
    return QLatin1Char('%') + pattern + QLatin1Char('%');
}
