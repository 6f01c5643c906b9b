#include "store/DesignReport.h"

#include "model/CriticalSlots.h"
#include "model/EquipmentCatalog.h"
#include "model/NumberFormat.h"
#include "model/Summary.h"
#include "model/WeaponList.h"
#include "model/WeaponStorage.h"
#include "store/DesignDatabase.h"
#include "store/JsonWriter.h"
#include "store/StoreError.h"

#include <QFileDevice>
#include <QIODevice>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

StoreError writeFailure(const QIODevice &out)
{
    return StoreError(QStringLiteral("Cannot write the report: %1").arg(out.errorString()));
}

// The members of a design's object come out in the order a QJsonObject keeps
// them, sorted by name, as the report has always been written.
const QStringList &sortedLabelNames()
{
    static const QStringList names = [] {
        QStringList sorted = summaryLabelNames();
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return names;
}

const std::vector<std::pair<QString, int>> &sortedSlotNames()
{
    static const std::vector<std::pair<QString, int>> names = [] {
        std::vector<std::pair<QString, int>> sorted;
        for (int index = 1; index <= CriticalSlots::SlotCount; ++index)
            sorted.emplace_back(QStringLiteral("lblC") + QString::number(index), index);
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return names;
}

// One worker's tools: the list and the slot table are emptied by every load.
class DesignWriter {
public:
    DesignWriter(const EquipmentCatalog &catalog, const QLocale &locale)
        : m_catalog(catalog), m_numbers(locale)
    {
        m_weapons.setLocale(locale);
    }

    QByteArray write(const DesignRecord &design)
    {
        QStringList messages;
        LoadWeapons(design, m_catalog, m_weapons, m_criticals,
                    [&messages](const QString &message) { messages.append(message); });
        const Summary summary = computeSummary(design, m_weapons, m_catalog, m_numbers);

        QByteArray text;
        text.reserve(4096);
        JsonWriter json(text);
        json.beginObject();
        json.key(u"Name");
        json.value(design.text(QStringLiteral("Name")));
        json.key(u"criticals");
        json.beginObject();
        for (const auto &[name, index] : sortedSlotNames()) {
            json.key(name);
            json.value(m_criticals.slot(index).content);
        }
        json.endObject();
        json.key(u"damageProfile");
        json.beginArray();
        for (const int damage : summary.damagePoints)
            json.value(damage);
        json.endArray();
        json.key(u"labels");
        json.beginObject();
        for (const QString &name : sortedLabelNames()) {
            json.key(name);
            json.value(summary.label(name));
        }
        json.endObject();
        json.key(u"messages");
        json.beginArray();
        for (const QString &message : std::as_const(messages))
            json.value(message);
        json.endArray();
        json.key(u"weapons");
        json.beginArray();
        for (int row = 0; row < m_weapons.count(); ++row) {
            json.beginArray();
            for (int column = 0; column < WeaponList::ColumnCount; ++column)
                json.value(m_weapons.cell(row, column));
            json.endArray();
        }
        json.endArray();
        json.endObject();
        return text;
    }

private:
    const EquipmentCatalog &m_catalog;
    NumberFormat m_numbers;
    WeaponList m_weapons;
    CriticalSlots m_criticals;
};

// A batch of designs and, once computed, their JSON texts in the same order.
struct Batch {
    std::vector<StoredRow> rows;
    std::vector<QByteArray> texts;
};

// Computes one batch on worker threads while the caller reads the next: the
// read is a single statement on one connection and cannot be shared out, so
// it runs beside the work instead of before it. Each worker takes the next
// design not yet taken, so the order of the texts is the order of the rows
// however the work falls. The first exception a worker meets stops the others
// and is thrown by wait(); the destructor waits too, so a read that fails
// halfway never leaves a thread running.
class BatchComputation {
public:
    explicit BatchComputation(std::vector<std::unique_ptr<DesignWriter>> &writers)
        : m_writers(writers), m_failures(writers.size())
    {
    }
    ~BatchComputation() { join(); }
    BatchComputation(const BatchComputation &) = delete;
    BatchComputation &operator=(const BatchComputation &) = delete;

    bool isRunning() const { return !m_threads.empty(); }

    void start(Batch &batch)
    {
        m_batch = &batch;
        batch.texts.resize(batch.rows.size());
        m_next = 0;
        const std::size_t threads = std::min(m_writers.size(), batch.rows.size());
        for (std::size_t worker = 0; worker < threads; ++worker)
            m_threads.emplace_back([this, worker] { drain(worker); });
    }

    void wait()
    {
        join();
        for (std::exception_ptr &failure : m_failures)
            if (failure)
                std::rethrow_exception(std::exchange(failure, nullptr));
    }

private:
    void drain(std::size_t worker)
    {
        const std::size_t count = m_batch->rows.size();
        try {
            for (std::size_t index; (index = m_next++) < count;) {
                // The row is freed here, on the worker, once its text is made.
                const StoredRow row = std::move(m_batch->rows[index]);
                m_batch->texts[index] = m_writers[worker]->write(row);
            }
        } catch (...) {
            m_failures[worker] = std::current_exception();
            m_next = count;
        }
    }

    void join()
    {
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
    }

    std::vector<std::unique_ptr<DesignWriter>> &m_writers;
    std::vector<std::exception_ptr> m_failures;
    std::vector<std::thread> m_threads;
    Batch *m_batch = nullptr;
    std::atomic<std::size_t> m_next{0};
};

// Designs in flight: enough to keep every worker busy while the next batch is
// read, few enough that memory does not grow with the database.
constexpr std::size_t BatchSize = 256;

} // namespace

void writeDesignReport(const DatabaseLocation &location, const QString &searchText,
                       const QLocale &locale, QIODevice &out, int jobs,
                       const std::function<void(qint64 written)> &progress)
{
    DesignDatabase database(QStringLiteral("report"));
    database.open(location);

    // A report cut short must never pass for a whole one: a full disk or a
    // closed pipe stops it with an error, the last buffered bytes included.
    const auto put = [&out](const QByteArray &bytes) {
        if (out.write(bytes) != bytes.size())
            throw writeFailure(out);
    };
    // By default the reader keeps a core of its own.
    const std::size_t workers =
        std::size_t(jobs > 0 ? jobs : std::max(1, QThread::idealThreadCount() - 1));
    std::vector<std::unique_ptr<DesignWriter>> writers;
    for (std::size_t worker = 0; worker < workers; ++worker)
        writers.push_back(std::make_unique<DesignWriter>(database.catalog(), locale));

    // Nothing is written before the designs could be read: a refused search or
    // a table that cannot be read leaves the output empty.
    bool first = true;
    qint64 written = 0;
    const auto writeTexts = [&](Batch &batch) {
        if (batch.texts.empty())
            return;
        written += qint64(batch.texts.size());
        QByteArray chunk;
        if (first)
            chunk += "{\"designs\": [";
        for (const QByteArray &text : batch.texts) {
            chunk += first ? "\n" : ",\n";
            chunk += text;
            first = false;
        }
        put(chunk);
        batch.rows.clear();
        batch.texts.clear();
        if (progress)
            progress(written);
    };

    // The reader fills one batch while the workers compute the other.
    Batch batches[2];
    Batch *filling = &batches[0];
    Batch *computed = &batches[1];
    BatchComputation computation(writers);
    const auto hand = [&] {
        if (computation.isRunning()) {
            computation.wait();
            writeTexts(*computed);
        }
        std::swap(filling, computed);
        computation.start(*computed);
    };

    database.forEachDesign(searchText.trimmed(), [&](StoredRow &&row) {
        filling->rows.push_back(std::move(row));
        if (filling->rows.size() == BatchSize)
            hand();
    });
    hand();
    computation.wait();
    writeTexts(*computed);
    put(first ? "{\"designs\": [\n]}\n" : "\n]}\n");
    if (auto *file = qobject_cast<QFileDevice *>(&out); file && !file->flush())
        throw writeFailure(out);
}
