#include "store/DesignImport.h"

#include "model/DesignFields.h"
#include "model/EquipmentCatalog.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"
#include "store/TableInfo.h"

#include <QSet>
#include <QSqlQuery>

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The name a design gives, or none: a NULL name (or one of another kind,
// which SQLite lets in) never meets another.
std::optional<QString> designName(const ReadDesign &design, int nameIndex)
{
    if (nameIndex < 0 || !design.present.testBit(nameIndex))
        return std::nullopt;
    const QVariant &name = design.values[nameIndex];
    if (name.isNull() || name.typeId() != QMetaType::QString)
        return std::nullopt;
    return name.toString();
}

qsizetype characterCount(const QString &text)
{
    qsizetype count = 0;
    for (const QChar c : text)
        if (!c.isLowSurrogate())
            ++count;
    return count;
}

[[noreturn]] void fail(const QSqlQuery &query)
{
    throw DatabaseError(engineMessage(query.lastError()));
}

// The key of every stored design by name, read in key order, so that the
// k-th design of a name in a file replaces the k-th stored one.
QHash<QString, QList<qint64>> storedNames(const QSqlDatabase &db, const TableInfo &info,
                                          const DesignFileColumns &columns)
{
    const QString key =
        columns.keyColumn().isEmpty() ? u"rowid"_s : info.quotedColumn(columns.keyColumn());
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(u"SELECT %1, %2 FROM %3 WHERE %2 IS NOT NULL ORDER BY %1"_s.arg(
            key, info.quotedColumn(Field::Name), info.quotedTable())))
        fail(query);
    QHash<QString, QList<qint64>> names;
    while (query.next())
        names[query.value(1).toString()].append(query.value(0).toLongLong());
    if (query.lastError().isValid())
        fail(query);
    return names;
}

// Codes met in the slots of one stored design that the catalogue lacks, read
// as a load reads them (spaces at the ends do not count).
void noteUnknownCodes(const ReadDesign &design, const DesignFileColumns &columns,
                      const EquipmentCatalog &catalog, const QString &shownName,
                      ImportResult &result, QHash<QString, qsizetype> &codeIndex)
{
    bool any = false;
    for (int n = 1; n <= WeaponSlotCount; ++n) {
        const int index = columns.indexOf(weaponField(n));
        if (index < 0 || !design.present.testBit(index))
            continue;
        const QString code = design.values[index].toString().trimmed();
        if (code.isEmpty() || catalog.find(code))
            continue;
        any = true;
        auto at = codeIndex.constFind(code);
        if (at == codeIndex.constEnd()) {
            at = codeIndex.insert(code, result.unknownCodes.size());
            result.unknownCodes.append({code, {}});
        }
        QStringList &designs = result.unknownCodes[*at].designs;
        if (designs.isEmpty() || designs.last() != shownName)
            designs.append(shownName);
    }
    if (any)
        ++result.designsWithUnknownCodes;
}

} // namespace

QString ImportResult::summaryText() const
{
    QStringList parts;
    if (renamed > 0)
        parts.append(u"%1 renamed"_s.arg(renamed));
    if (replaced > 0)
        parts.append(u"%1 replaced"_s.arg(replaced));
    if (skipped > 0)
        parts.append(u"%1 skipped"_s.arg(skipped));
    QString text =
        u"Imported %1 %2"_s.arg(imported).arg(imported == 1 ? u"design"_s : u"designs"_s);
    if (!parts.isEmpty())
        text += u" ("_s + parts.join(u", "_s) + u')';
    return text;
}

QString ImportResult::unknownCodesText() const
{
    if (unknownCodes.isEmpty())
        return {};
    constexpr qsizetype ShownCodes = 10;
    constexpr qsizetype ShownDesigns = 3;
    QStringList codes;
    for (qsizetype i = 0; i < unknownCodes.size() && i < ShownCodes; ++i) {
        const UnknownCode &unknown = unknownCodes[i];
        QStringList names = unknown.designs.mid(0, ShownDesigns);
        if (unknown.designs.size() > ShownDesigns)
            names.append(u"%1 more"_s.arg(unknown.designs.size() - ShownDesigns));
        codes.append(u"%1 (%2)"_s.arg(unknown.code, names.join(u", "_s)));
    }
    QString list = codes.join(u", "_s);
    if (unknownCodes.size() > ShownCodes)
        list += u", and %1 more"_s.arg(unknownCodes.size() - ShownCodes);
    return u"%1 %2 items this catalogue does not know: %3"_s.arg(
        QString::number(designsWithUnknownCodes),
        designsWithUnknownCodes == 1 ? u"design carries"_s : u"designs carry"_s, list);
}

QStringList conflictingNames(const QSqlDatabase &db, const QString &table,
                             const QVector<ReadDesign> &designs, const DesignFileColumns &columns)
{
    const TableInfo info = TableInfo::resolve(db, table, {Field::Name});
    const QHash<QString, QList<qint64>> stored = storedNames(db, info, columns);
    const int nameIndex = columns.indexOf(Field::Name);
    QStringList names;
    QSet<QString> seen;
    for (const ReadDesign &design : designs) {
        const std::optional<QString> name = designName(design, nameIndex);
        if (name && stored.contains(*name) && !seen.contains(*name)) {
            seen.insert(*name);
            names.append(*name);
        }
    }
    return names;
}

ImportResult importDesigns(QSqlDatabase &db, const QString &table,
                           const QVector<ReadDesign> &designs, const DesignFileColumns &columns,
                           const ImportRules &rules, const EquipmentCatalog &catalog)
{
    // A member the table cannot hold would be lost on the way in: refused,
    // like a value of the wrong kind, before anything is stored.
    for (qsizetype d = 0; d < designs.size(); ++d) {
        if (!designs[d].unknown.isEmpty())
            throw DesignFileError(u"%1: this database's %2 table has no column %3"_s.arg(
                designLabel(d + 1, designs[d].values.value(columns.indexOf(Field::Name))), table,
                designs[d].unknown.first().first));
    }

    const TableInfo info = TableInfo::resolve(db, table, {Field::Name});
    const int nameIndex = columns.indexOf(Field::Name);
    const int nameMaxLength = nameIndex >= 0 ? columns.columns()[nameIndex].maxLength : -1;
    const bool sqlite = isSqlite(db);
    const QString key =
        columns.keyColumn().isEmpty() ? u"rowid"_s : info.quotedColumn(columns.keyColumn());

    // PostgreSQL frees a statement only outside a failed transaction, so
    // every statement is made before it begins and outlives it.
    std::map<QString, QSqlQuery> inserts;
    QSqlQuery remove(db);
    if (!remove.prepare(u"DELETE FROM %1 WHERE %2 = ?"_s.arg(info.quotedTable(), key)))
        fail(remove);

    ImportResult result;
    TransactionGuard transaction(db, TransactionGuard::Begin::Write);
    // Read under the write lock: a design another writer stored since the
    // question was asked is settled by the rules as well.
    QHash<QString, QList<qint64>> stored = storedNames(db, info, columns);
    // Names a renamed design must not take: the stored ones, every one of the
    // file, and those given so far.
    QSet<QString> taken;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        taken.insert(it.key());
    for (const ReadDesign &design : designs)
        if (const std::optional<QString> name = designName(design, nameIndex))
            taken.insert(*name);
    QHash<QString, qsizetype> codeIndex;

    for (qsizetype d = 0; d < designs.size(); ++d) {
        const ReadDesign &design = designs[d];
        QVector<QVariant> values = design.values;
        const std::optional<QString> name = designName(design, nameIndex);
        QString shownName = name ? *name : designLabel(d + 1, QVariant());
        const auto storedOfName = name ? stored.find(*name) : stored.end();
        if (storedOfName != stored.end()) {
            switch (rules.byName.value(*name, rules.otherwise)) {
            case ImportConflict::Skip:
                ++result.skipped;
                continue;
            case ImportConflict::Replace:
                // One stored design for each of the file's: the rest of a
                // name the file holds more of are stored beside it.
                if (!storedOfName->isEmpty()) {
                    remove.addBindValue(storedOfName->takeFirst());
                    if (!remove.exec())
                        fail(remove);
                    ++result.replaced;
                }
                break;
            case ImportConflict::Rename: {
                QString renamed;
                for (int n = 2;; ++n) {
                    renamed = u"%1 (%2)"_s.arg(*name).arg(n);
                    if (!taken.contains(renamed))
                        break;
                }
                if (nameMaxLength >= 0 && characterCount(renamed) > nameMaxLength)
                    throw DesignFileError(
                        u"%1: the free name \"%2\" is longer than the %3 characters Name "
                        "holds"_s.arg(designLabel(d + 1, *name), renamed,
                                      QString::number(nameMaxLength)));
                taken.insert(renamed);
                values[nameIndex] = renamed;
                shownName = renamed;
                ++result.renamed;
                break;
            }
            }
        }

        // One statement for each set of columns the file's designs give; a
        // file written by the program gives the same set for all.
        QStringList quoted;
        QString shape;
        shape.reserve(columns.columns().size());
        for (int c = 0; c < columns.columns().size(); ++c) {
            const bool present = design.present.testBit(c);
            shape.append(present ? u'1' : u'0');
            if (present)
                quoted.append(info.quotedColumn(info.columns()[columns.columns()[c].tableIndex]));
        }
        auto statement = inserts.find(shape);
        if (statement == inserts.end()) {
            QString sql = quoted.isEmpty()
                              ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(info.quotedTable())
                              : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                                    info.quotedTable(), quoted.join(u", "_s),
                                    QStringList(quoted.size(), u"?"_s).join(u", "_s));
            if (!sqlite)
                sql += u" RETURNING "_s + key;
            statement = inserts.emplace(shape, QSqlQuery(db)).first;
            statement->second.setForwardOnly(true);
            if (!statement->second.prepare(sql))
                fail(statement->second);
        }
        QSqlQuery &insert = statement->second;
        for (int c = 0; c < columns.columns().size(); ++c) {
            if (!design.present.testBit(c))
                continue;
            const QVariant &value = values[c];
            // The driver writes a bound -0.0 as 0; as text the server keeps the sign.
            if (!sqlite && value.typeId() == QMetaType::Double && value.toDouble() == 0 &&
                std::signbit(value.toDouble()))
                insert.addBindValue(u"-0"_s);
            else
                insert.addBindValue(value);
        }
        if (!insert.exec())
            throw DatabaseError(u"%1: %2"_s.arg(designLabel(d + 1, values.value(nameIndex)),
                                                engineMessage(insert.lastError())));
        const qint64 newKey = sqlite ? insert.lastInsertId().toLongLong()
                                     : (insert.next() ? insert.value(0).toLongLong() : 0);
        insert.finish();
        if (!result.firstKey)
            result.firstKey = newKey;
        ++result.imported;
        noteUnknownCodes(design, columns, catalog, shownName, result, codeIndex);
    }
    transaction.commit();
    return result;
}
