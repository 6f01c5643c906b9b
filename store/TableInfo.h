#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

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

    // The column that names a row: the integer primary key, or, on SQLite, a
    // table without one still has its row id (no column of the table, read
    // as "rowid" and quoted as it stands). Throws DatabaseError naming the
    // table as `asked` for a PostgreSQL table without an integer key.
    struct RowKey {
        QString column;
        QString quoted;
        bool isRowId = false;
    };
    RowKey rowKey(const QString &asked) const;

    // "(F(c1) LIKE F(?) ESCAPE '\' OR F(c2) LIKE F(?) ESCAPE '\')": the search
    // rule shared by designs, equipment and the item filter, to be bound with
    // containsPattern(text). F folds case for every letter, the same on both
    // engines (caseFolding()); the escape is named because the engines differ
    // without it: PostgreSQL takes a backslash for an escape, SQLite for a
    // plain character. The columns are quoted as qualifier.column when a
    // qualifier (an alias of the table) is given.
    //
    // On SQLite a text of ASCII characters only is matched by SQLite's own
    // LIKE, which ignores the case of ASCII letters: calling the folding
    // function for every row would make the search over every design twice
    // as slow. The one difference is a name with a letter whose fold is
    // ASCII (the Kelvin sign, the long s), which such a text then misses.
    QString likeCondition(const QStringList &fields, const QString &text,
                          const QString &qualifier = {}) const;
    // The column as an ORDER BY term. A text column with foldCase orders by
    // its text with case folded as the searches fold it, compared code point
    // by code point, so both engines give one order whatever the database's
    // collation; other columns order by their values.
    QString orderTerm(const QString &field, bool foldCase) const;
    // How the searches fold case on this connection. SQLite: the program's
    // own function (registerSqliteFold). PostgreSQL: lower() under the ICU
    // root collation, which folds every letter whatever the database's
    // LC_CTYPE; a server built without ICU falls back to plain lower(), which
    // follows LC_CTYPE (ASCII only under the C locale).
    enum class CaseFolding { SqliteFunction, IcuLower, ServerLower };
    CaseFolding caseFolding() const { return m_folding; }

private:
    QString likeTerm(const QString &quotedColumn, bool asciiText) const;

    // The column of every design field, found by the address of the field
    // name's text: the rules read a design's fields by the constants of
    // DesignFields (Field::MaxTonnage, weaponField(n)), which all share the
    // text of designFields(), so a read costs a few instructions instead of
    // hashing and comparing a name. A name with other text (built at run
    // time, or of another table) takes the lookup by name.
    class FieldIndex {
    public:
        static constexpr int Unknown = -2;
        void add(const QChar *text, int column);
        // Inline: every field read of every rule asks.
        int find(const QChar *text) const
        {
            if (m_slots.empty())
                return Unknown;
            for (std::size_t at = slot(text);; at = (at + 1) & (Slots - 1)) {
                if (m_slots[at].first == text)
                    return m_slots[at].second;
                if (!m_slots[at].first)
                    return Unknown;
            }
        }

    private:
        // Room for four times the design fields, so probes stay short.
        static constexpr std::size_t Slots = 1024;
        static std::size_t slot(const QChar *text)
        {
            // Fibonacci hashing of the address; its low bits are alignment.
            return std::size_t((std::uintptr_t(text) >> 3) * 0x9E3779B97F4A7C15ull >> 54) &
                   (Slots - 1);
        }
        std::vector<std::pair<const QChar *, int>> m_slots;
    };
    void indexDesignFields();

    QSqlDatabase m_db;
    // Shared by copies: it is never changed once the table is resolved.
    std::shared_ptr<const FieldIndex> m_fieldIndex;
    QString m_name;
    QString m_quotedTable;
    QStringList m_columns;
    CaseFolding m_folding = CaseFolding::SqliteFunction;
    QHash<QString, int> m_byName;
    QHash<QString, int> m_byLowerName;
};

// The pattern bound for a containment search: the text between two percent
// wildcards. Wildcards the user typed keep their LIKE meaning ('%' any run of
// characters, '_' any one character), a backslash matches itself; both
// engines read the pattern alike.
QString containsPattern(const QString &text);
