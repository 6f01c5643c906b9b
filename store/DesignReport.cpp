#include "store/DesignReport.h"

#include "model/CriticalSlots.h"
#include "model/EquipmentCatalog.h"
#include "model/Summary.h"
#include "model/WeaponList.h"
#include "model/WeaponStorage.h"
#include "store/DesignDatabase.h"
#include "store/StoreError.h"

#include <QFileDevice>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

StoreError writeFailure(const QIODevice &out)
{
    return StoreError(QStringLiteral("Cannot write the report: %1").arg(out.errorString()));
}

QJsonObject reportDesign(const Dataset &design, const EquipmentCatalog &catalog,
                         const QLocale &locale, WeaponList &weapons, CriticalSlots &criticals)
{
    QJsonArray messages;
    LoadWeapons(design, catalog, weapons, criticals,
                [&messages](const QString &message) { messages.append(message); });
    const Summary summary = computeSummary(design, weapons, catalog, locale);

    QJsonObject labels;
    for (const QString &name : summaryLabelNames())
        labels.insert(name, summary.label(name));

    QJsonArray profile;
    for (const int damage : summary.damagePoints)
        profile.append(damage);

    QJsonArray rows;
    for (int row = 0; row < weapons.count(); ++row) {
        QJsonArray cells;
        for (int column = 0; column < WeaponList::ColumnCount; ++column)
            cells.append(weapons.cell(row, column));
        rows.append(cells);
    }

    QJsonObject slotTexts;
    for (int index = 1; index <= CriticalSlots::SlotCount; ++index)
        slotTexts.insert(QStringLiteral("lblC") + QString::number(index),
                         criticals.slot(index).content);

    return QJsonObject{
        {QStringLiteral("Name"), design.text(QStringLiteral("Name"))},
        {QStringLiteral("labels"), labels},
        {QStringLiteral("damageProfile"), profile},
        {QStringLiteral("weapons"), rows},
        {QStringLiteral("criticals"), slotTexts},
        {QStringLiteral("messages"), messages},
    };
}

} // namespace

void writeDesignReport(const DatabaseLocation &location, const QString &searchText,
                       const QLocale &locale, QIODevice &out)
{
    DesignDatabase database(QStringLiteral("report"));
    database.open(location);
    database.searchDesigns(searchText.trimmed());
    Dataset &designs = database.designs();

    // A report cut short must never pass for a whole one: a full disk or a
    // closed pipe stops it with an error, the last buffered bytes included.
    const auto put = [&out](const QByteArray &bytes) {
        if (out.write(bytes) != bytes.size())
            throw writeFailure(out);
    };
    WeaponList weapons;
    weapons.setLocale(locale);
    CriticalSlots criticals;
    put("{\"designs\": [");
    for (int row = 0; row < designs.rowCount(); ++row) {
        designs.moveTo(row);
        put(row > 0 ? ",\n" : "\n");
        put(QJsonDocument(reportDesign(designs, database.catalog(), locale, weapons, criticals))
                .toJson(QJsonDocument::Compact));
    }
    put("\n]}\n");
    if (auto *file = qobject_cast<QFileDevice *>(&out); file && !file->flush())
        throw writeFailure(out);
}
