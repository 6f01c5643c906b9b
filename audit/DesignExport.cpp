/*
 * Copies the selected designs from a read-only database into one design file, row by row. The
 * column layout is taken from the open database's table, so opening comes before the writer is
 * made. When a locale is given, a single loader computes each row's summary labels, which go to
 * the writer along with the row's stored values.
 */
#include "audit/DesignExport.h"

#include "audit/DesignSelection.h"
#include "model/DesignLoad.h"
#include "model/Summary.h"
#include "store/DesignDatabase.h"
#include "store/DesignFile.h"
#include "store/Schema.h"
#include "store/SqlSupport.h"
#include "store/StoreError.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

qint64 writeDesignExport(const DatabaseLocation &location, const DesignSelection &selection,
                         QIODevice &out, const std::optional<QLocale> &summaryLocale,
                         const std::function<void(qint64 written)> &progress)
{
    DesignDatabase database(u"export"_s);
    database.open(location, DatabaseAccess::ReadOnly, SqlitePassBusyTimeoutMs,
                  DesignDatabase::OpenFor::Passes);

    // The labels in the order a report writes them, so a reader finds them
    // where the report has them.
    QStringList labels = summaryLabelNames();
    std::sort(labels.begin(), labels.end());
    std::optional<DesignLoader> loader;
    if (summaryLocale)
        loader.emplace(database.catalog(), *summaryLocale);

    DesignFileWriter writer(
        out, DesignFileColumns::fromTable(database.connection(), DesignTables::Mechs));
    constexpr qint64 ProgressEvery = 256;
    forEachSelectedDesign(database, selection, [&](StoredRow &&row) {
        QList<std::pair<QString, QString>> summary;
        if (loader) {
            const Summary &computed = loader->load(row).summary;
            summary.reserve(labels.size());
            for (const QString &label : std::as_const(labels))
                summary.append({label, computed.label(label)});
        }
        writer.write(row.values(), summary);
        // With 600 designs this reports 256 and 512, and the call after the flush reports 600; an
        // empty selection reports just 0.
        if (progress && writer.count() % ProgressEvery == 0)
            progress(writer.count());
    });
    writer.finish();
    // Comes after finish() so that whatever it still writes is flushed too; a device that is not a
    // file skips this step.
    if (auto *file = qobject_cast<QFileDevice *>(&out); file && !file->flush())
        throw StoreError(u"cannot write the file: %1"_s.arg(out.errorString()));
    if (progress)
        progress(writer.count());
    return writer.count();
}
