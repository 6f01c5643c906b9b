/*
 * Audits the selected designs of a database on worker threads and writes what is found to a device
 * as text or JSON. Each worker has its own checker, built on its own catalogue, which turns a row
 * into finished bytes and a finding count. The pass hands these results back in row order on the
 * calling thread, where they are joined into chunks, counted and written. Because only that thread
 * touches the counts, the device and the array state, none of them needs a lock.
 */
#include "audit/DesignCheck.h"

#include "audit/DesignPass.h"
#include "audit/DesignSelection.h"
#include "model/DesignAudit.h"
#include "store/DesignDatabase.h"
#include "store/JsonWriter.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"

#include <QFileDevice>
#include <QIODevice>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

StoreError writeFailure(const QIODevice &out)
{
    return StoreError(u"Cannot write the check: %1"_s.arg(out.errorString()));
}

// One design's findings, written out.
struct CheckedDesign {
    QByteArray text;
    qsizetype findings = 0;
};

// A line per finding must stay one line whatever a name holds.
QString shownName(const PassRow &design)
{
    QString name = design.text(Field::Name);
    if (name.trimmed().isEmpty())
        return u"(unnamed design %1)"_s.arg(design.key());
    // Each such character becomes one blank, so "A\tB\n" comes out as "A B " with its length
    // unchanged.
    for (QChar &c : name) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return name;
}

class DesignChecker {
public:
    DesignChecker(const EquipmentCatalog &catalog, CheckFormat format)
        : m_auditor(catalog), m_format(format)
    {
    }

    CheckedDesign check(const PassRow &design)
    {
        const QList<Finding> findings = m_auditor.audit(design);
        CheckedDesign checked{QByteArray(), findings.size()};
        if (findings.isEmpty())
            return checked;
        if (m_format == CheckFormat::Text) {
            // One text for every line, encoded once.
            const QString name = shownName(design);
            QString lines;
            for (const Finding &finding : findings) {
                lines += name;
                lines += u": ";
                lines += finding.reason;
                lines += u'\n';
            }
            checked.text = lines.toUtf8();
            return checked;
        }
        // JSON gets the stored name as it is, blank or not; the placeholder and the replaced
        // characters belong to the text format.
        const QString name = design.text(Field::Name);
        JsonWriter json(checked.text);
        for (const Finding &finding : findings) {
            json.beginObject();
            json.key(u"key");
            json.value(design.key());
            json.key(u"name");
            json.value(name);
            json.key(u"kind");
            json.value(findingKindName(finding.kind));
            json.key(u"reason");
            json.value(finding.reason);
            json.endObject();
            // Exactly two bytes: the delivery step's chop(2) relies on that length.
            checked.text += ",\n";
        }
        return checked;
    }

private:
    DesignAuditor m_auditor;
    CheckFormat m_format;
};

} // namespace

CheckCounts writeDesignCheck(const DatabaseLocation &location, const DesignSelection &selection,
                             CheckFormat format, QIODevice &out, int jobs,
                             const std::function<void(qint64 checked)> &progress)
{
    DesignDatabase database(u"check"_s);
    database.open(location, DatabaseAccess::ReadOnly, SqlitePassBusyTimeoutMs,
                  DesignDatabase::OpenFor::Passes);

    // A check cut short must never pass for a clean one.
    const auto put = [&out](const QByteArray &bytes) {
        // A failed write returns -1, which differs from the size just as a short count does. A
        // batch without findings gives an empty chunk and skips the device.
        if (!bytes.isEmpty() && out.write(bytes) != bytes.size())
            throw writeFailure(out);
    };
    const std::size_t workers = designPassWorkers(jobs);
    const std::vector<std::unique_ptr<EquipmentCatalog>> catalogs =
        designPassCatalogs(database.catalog(), workers);
    std::vector<std::unique_ptr<DesignChecker>> checkers;
    for (std::size_t worker = 0; worker < workers; ++worker)
        checkers.push_back(std::make_unique<DesignChecker>(*catalogs[worker], format));

    const bool json = format == CheckFormat::Json;
    CheckCounts counts;
    bool opened = false;
    runDesignPass<CheckedDesign>(
        database, selection, workers,
        [&checkers](std::size_t worker, const PassRow &row) {
            return checkers[worker]->check(row);
        },
        [&](std::vector<CheckedDesign> &checked) {
            QByteArray chunk;
            for (const CheckedDesign &design : checked) {
                counts.findings += design.findings;
                chunk += design.text;
            }
            // Counts the designs that passed the selection, with or without findings.
            counts.designs += qint64(checked.size());
            // Each object comes with a separator behind it; the last one's
            // is left for what follows, another object or the end.
            if (json && !chunk.isEmpty()) {
                // For objects A and B the chunk holds "A,\nB,\n"; cutting two bytes leaves
                // "A,\nB", which then gets "[\n" in front if it is the first output and ",\n" if
                // not.
                chunk.chop(2);
                chunk.prepend(opened ? ",\n" : "[\n");
                opened = true;
            }
            put(chunk);
            if (progress)
                progress(counts.designs);
        });
    // Reached only when the pass did not throw, so a broken-off array has no closing bracket. If
    // no object came, nothing has been written yet and the empty array goes out whole.
    if (json)
        put(opened ? "\n]\n" : "[]\n");
    if (auto *file = qobject_cast<QFileDevice *>(&out); file && !file->flush())
        throw writeFailure(out);
    return counts;
}
