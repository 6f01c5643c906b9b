#include "audit/DesignReport.h"

#include "audit/DesignPass.h"
#include "audit/DesignSelection.h"
#include "model/CriticalSlots.h"
#include "model/DesignLoad.h"
#include "model/Summary.h"
#include "model/WeaponList.h"
#include "store/DesignDatabase.h"
#include "store/JsonWriter.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

StoreError writeFailure(const QIODevice &out)
{
    return StoreError(QStringLiteral("Cannot write the report: %1").arg(out.errorString()));
}

// The members of a design's object come out in the order a QJsonObject keeps
// them, sorted by name, so the bytes match what QJsonDocument would write and
// an audit can compare two reports with a plain diff. Each name comes with
// the place of its text, and is written as JSON once for the whole pass.
struct SortedName {
    JsonName name;
    qsizetype index;
};

const std::vector<SortedName> &sortedLabelNames()
{
    static const std::vector<SortedName> names = [] {
        QStringList sorted = summaryLabelNames();
        std::sort(sorted.begin(), sorted.end());
        std::vector<SortedName> built;
        for (const QString &name : sorted)
            built.push_back({JsonName(name), summaryLabelIndex(name)});
        return built;
    }();
    return names;
}

const std::vector<SortedName> &sortedSlotNames()
{
    static const std::vector<SortedName> names = [] {
        std::vector<std::pair<QString, int>> sorted;
        for (int index = 1; index <= CriticalSlots::SlotCount; ++index)
            sorted.emplace_back(QStringLiteral("lblC") + QString::number(index), index);
        std::sort(sorted.begin(), sorted.end());
        std::vector<SortedName> built;
        for (const auto &[name, index] : sorted)
            built.push_back({JsonName(name), index});
        return built;
    }();
    return names;
}

// One worker's tools: its loader is reused by every design.
class DesignWriter {
public:
    DesignWriter(const EquipmentCatalog &catalog, const QLocale &locale) : m_loader(catalog, locale)
    {
    }

    QByteArray write(const DesignRecord &design)
    {
        const LoadedDesign &loaded = m_loader.load(design);
        const Summary &summary = loaded.summary;

        QByteArray text;
        text.reserve(4096);
        JsonWriter json(text);
        json.beginObject();
        static const JsonName nameKey(u"Name"), criticalsKey(u"criticals"),
            damageKey(u"damageProfile"), labelsKey(u"labels"), messagesKey(u"messages"),
            weaponsKey(u"weapons");
        json.key(nameKey);
        json.value(design.text(Field::Name));
        json.key(criticalsKey);
        json.beginObject();
        for (const auto &[name, index] : sortedSlotNames()) {
            json.key(name);
            json.value(loaded.criticals.slot(int(index)).content);
        }
        json.endObject();
        json.key(damageKey);
        json.beginArray();
        for (const int damage : summary.damagePoints)
            json.value(damage);
        json.endArray();
        json.key(labelsKey);
        json.beginObject();
        for (const auto &[name, index] : sortedLabelNames()) {
            json.key(name);
            json.value(summary.labels[index]);
        }
        json.endObject();
        json.key(messagesKey);
        json.beginArray();
        for (const QString &message : loaded.messages.texts)
            json.value(message);
        json.endArray();
        json.key(weaponsKey);
        json.beginArray();
        for (int row = 0; row < loaded.weapons.count(); ++row) {
            json.beginArray();
            for (int column = 0; column < WeaponList::ColumnCount; ++column)
                json.value(loaded.weapons.cell(row, column));
            json.endArray();
        }
        json.endArray();
        json.endObject();
        return text;
    }

private:
    DesignLoader m_loader;
};

} // namespace

void writeDesignReport(const DatabaseLocation &location, const DesignSelection &selection,
                       const QLocale &locale, QIODevice &out, int jobs,
                       const std::function<void(qint64 written)> &progress)
{
    DesignDatabase database(QStringLiteral("report"));
    database.open(location, DatabaseAccess::ReadWrite, SqlitePassBusyTimeoutMs,
                  DesignDatabase::OpenFor::Passes);

    // A report cut short must never pass for a whole one: a full disk or a
    // closed pipe stops it with an error, the last buffered bytes included.
    const auto put = [&out](const QByteArray &bytes) {
        if (out.write(bytes) != bytes.size())
            throw writeFailure(out);
    };
    const std::size_t workers = designPassWorkers(jobs);
    const std::vector<std::unique_ptr<EquipmentCatalog>> catalogs =
        designPassCatalogs(database.catalog(), workers);
    std::vector<std::unique_ptr<DesignWriter>> writers;
    for (std::size_t worker = 0; worker < workers; ++worker)
        writers.push_back(std::make_unique<DesignWriter>(*catalogs[worker], locale));

    // Nothing is written before the designs could be read: a table that
    // cannot be read leaves the output empty.
    bool first = true;
    qint64 written = 0;
    // A batch's texts run to megabytes: one buffer, kept, spares the reader
    // mapping and unmapping fresh pages for every batch.
    QByteArray chunk;
    runDesignPass<QByteArray>(
        database, selection, workers,
        [&writers](std::size_t worker, const PassRow &row) { return writers[worker]->write(row); },
        [&](std::vector<QByteArray> &texts) {
            written += qint64(texts.size());
            qsizetype size = 16;
            for (const QByteArray &text : texts)
                size += text.size() + 2;
            chunk.resize(0);
            chunk.reserve(size);
            if (first)
                chunk += "{\"designs\": [";
            for (const QByteArray &text : texts) {
                chunk += first ? "\n" : ",\n";
                chunk += text;
                first = false;
            }
            put(chunk);
            if (progress)
                progress(written);
        });
    put(first ? "{\"designs\": [\n]}\n" : "\n]}\n");
    if (auto *file = qobject_cast<QFileDevice *>(&out); file && !file->flush())
        throw writeFailure(out);
}
