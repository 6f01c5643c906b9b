#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>

// A table as the engine has it. Tables made by another program may differ in
// letter case (PostgreSQL folds unquoted names) and column order, so the
// program finds tables and columns by name without regard to case and quotes
// them the engine's way. Identifiers only ever come from the program's own
// field lists.
class TableInfo {
public:
    // Throws DatabaseError when the table does not exist or lacks a required column.
    static TableInfo resolve(const QSqlDatabase &db, const QString &table,
                             const QStringList &requiredColumns);

    QString name() const { return m_name; }
    const QStringList &columns() const { return m_columns; }
    // Index of the column, -1 when the table has none of that name.
    int columnIndex(const QString &field) const;
    QString quotedTable() const { return m_quotedTable; }
    QString quotedColumn(const QString &field) const;

    // "(c1 LIKE ? ESCAPE '\' OR c2 LIKE ? ESCAPE '\')": the search rule shared
    // by designs and equipment, to be bound with containsPattern(). The escape
    // is named because the engines differ without it: PostgreSQL takes a
    // backslash for an escape, SQLite for a plain character.
    QString likeCondition(const QStringList &fields) const;

private:
    QSqlDatabase m_db;
    QString m_name;
    QString m_quotedTable;
    QStringList m_columns;
    QHash<QString, int> m_byName;
    QHash<QString, int> m_byLowerName;
};

// The pattern bound for a containment search: the text between two percent
// wildcards. Wildcards the user typed keep their LIKE meaning ('%' any run of
// characters, '_' any one character), a backslash matches itself; both
// engines read the pattern alike.
QString containsPattern(const QString &text);
