#pragma once

#include "audit/DesignSelection.h"
#include "model/EquipmentCatalog.h"
#include "store/DesignDatabase.h"

#include <QString>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// The whole-database passes (the report, the check) share one shape: every
// design of a search is read once, in key order, computed on worker threads
// and handed back in row order, a bounded batch at a time, so the size of the
// database does not matter and the output does not depend on the number of
// workers.

// Workers for `jobs` (0: one per core but one, so the reader keeps a core of
// its own).
inline std::size_t designPassWorkers(int jobs)
{
    return std::size_t(jobs > 0 ? jobs : std::max(1, QThread::idealThreadCount() - 1));
}

// Batches (of at most DesignDatabase::PassBatchRows designs) handed to the
// workers at once: enough to keep every worker busy while the reader fills
// the next batch and the last one's results are written, few enough that
// memory does not grow with the database.
inline constexpr std::size_t DesignPassBatchesInFlight = 3;

// Rows a worker takes from a batch at once: one lock of the pool's mutex per
// row, taken by every worker in turn, moved its cache line from core to core
// for each design.
inline constexpr std::size_t DesignPassRowsTaken = 8;

// A catalogue of its own for each worker (EquipmentCatalog::ownCopy).
inline std::vector<std::unique_ptr<EquipmentCatalog>>
designPassCatalogs(const EquipmentCatalog &catalog, std::size_t workers)
{
    std::vector<std::unique_ptr<EquipmentCatalog>> catalogs;
    catalogs.reserve(workers);
    for (std::size_t worker = 0; worker < workers; ++worker)
        catalogs.push_back(std::make_unique<EquipmentCatalog>(catalog.ownCopy()));
    return catalogs;
}

namespace designpass {

// A batch of designs and, once computed, their results in the same order.
// Results the selection left out stay empty.
template <typename Result> struct Batch {
    PackedRows rows;
    std::vector<std::optional<Result>> results;
    // Guarded by the pool's mutex: the next row no worker has taken, and the
    // rows taken but not yet computed or not yet taken.
    std::size_t next = 0;
    std::size_t left = 0;
};

// Worker threads that live as long as the pass and compute the batches
// handed to them, oldest first. Each worker takes the next rows of the oldest
// batch that has one, so the results land in row order however the work
// falls, and a batch is given back whole. The rows stay packed where the
// reader put them; a worker reads each where it lies (PassRow), its texts
// borrowing the packed characters, and frees what it allocated (PackedRows).
// The first exception a worker meets stops the others and is thrown by
// takeOldest(); the destructor stops and joins every worker, so a read that
// fails halfway never leaves a thread running.
template <typename Result> class WorkerPool {
public:
    // compute(worker, row) returns nothing for a design the pass leaves out.
    using Compute = std::function<std::optional<Result>(std::size_t worker, const PassRow &row)>;

    WorkerPool(std::size_t workers, const Compute &compute) : m_compute(compute)
    {
        m_threads.reserve(workers);
        try {
            for (std::size_t worker = 0; worker < workers; ++worker)
                m_threads.emplace_back([this, worker] { work(worker); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~WorkerPool() { stop(); }
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    void submit(Batch<Result> &batch)
    {
        // Every result is written by a worker before the batch comes back, so
        // the last pass's results stay until a worker writes over them: the
        // workers, not the reader, free what the workers allocated.
        batch.results.resize(std::size_t(batch.rows.size()));
        batch.next = 0;
        batch.left = std::size_t(batch.rows.size());
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(&batch);
        }
        m_work.notify_all();
    }

    // The oldest batch handed over, once every row of it is computed; with
    // wait false, nothing when it is still being computed. Throws what a
    // worker threw.
    Batch<Result> *takeOldest(bool wait = true)
    {
        std::unique_lock lock(m_mutex);
        const auto ready = [this] { return m_failure || m_queue.front()->left == 0; };
        if (m_queue.empty() || (!wait && !ready()))
            return nullptr;
        m_done.wait(lock, ready);
        if (m_failure)
            std::rethrow_exception(m_failure);
        Batch<Result> *oldest = m_queue.front();
        m_queue.pop_front();
        return oldest;
    }

private:
    // The oldest batch with a row nobody has taken; nullptr when none has.
    Batch<Result> *withWork() const
    {
        for (Batch<Result> *batch : m_queue)
            if (batch->next < std::size_t(batch->rows.size()))
                return batch;
        return nullptr;
    }

    void work(std::size_t worker)
    {
        PassRow row;
        std::unique_lock lock(m_mutex);
        for (;;) {
            Batch<Result> *batch = nullptr;
            m_work.wait(lock, [&] { return m_stopping || m_failure || (batch = withWork()); });
            if (m_stopping || m_failure)
                return;
            const std::size_t first = batch->next;
            const std::size_t end =
                std::min(first + DesignPassRowsTaken, std::size_t(batch->rows.size()));
            batch->next = end;
            lock.unlock();
            try {
                for (std::size_t index = first; index < end; ++index) {
                    batch->rows.view(qsizetype(index), row);
                    batch->results[index] = m_compute(worker, row);
                }
            } catch (...) {
                lock.lock();
                if (!m_failure)
                    m_failure = std::current_exception();
                m_done.notify_all();
                m_work.notify_all();
                return;
            }
            lock.lock();
            batch->left -= end - first;
            if (batch->left == 0 && batch == m_queue.front())
                m_done.notify_all();
        }
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_work.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
        m_threads.clear();
    }

    const Compute &m_compute;
    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<Batch<Result> *> m_queue;
    std::exception_ptr m_failure;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace designpass

// Runs compute(worker, row) for every design the selection takes, worker being
// 0 .. workers - 1 and never running twice at once, so each may keep tools of
// its own. The row's texts borrow the batch's packed characters (no text of
// its own per value): compute must not keep one, or a copy of one, past its
// return; its result is to be made of texts of its own. deliver runs on the
// calling thread with each batch's results, in row order, before the batch's
// rows are freed. Throws what the read, a compute or a deliver throws, after
// every worker has stopped.
//
// The reader runs on the calling thread: the read is a single statement on
// one connection and cannot be shared out, so it runs beside the work instead
// of before it. Whether a design obeys the rules is asked on the workers,
// beside the work, so a --valid pass reads at the pace of one without it.
template <typename Result>
void runDesignPass(DesignDatabase &database, const DesignSelection &selection, std::size_t workers,
                   const std::function<Result(std::size_t worker, const PassRow &row)> &compute,
                   const std::function<void(std::vector<Result> &results)> &deliver)
{
    using Batch = designpass::Batch<Result>;
    workers = std::max<std::size_t>(1, workers);
    std::vector<std::function<bool(const DesignRecord &)>> rules;
    rules.reserve(workers);
    const std::vector<std::unique_ptr<EquipmentCatalog>> catalogs =
        selection.obeysRules == DesignFilter::Choice::Any
            ? std::vector<std::unique_ptr<EquipmentCatalog>>()
            : designPassCatalogs(database.catalog(), workers);
    for (std::size_t worker = 0; worker < workers; ++worker)
        rules.push_back(rulesTest(catalogs.empty() ? database.catalog() : *catalogs[worker],
                                  selection.obeysRules));
    const typename designpass::WorkerPool<Result>::Compute selected =
        [&](std::size_t worker, const PassRow &row) -> std::optional<Result> {
        if (!rules[worker](row))
            return std::nullopt;
        return compute(worker, row);
    };

    // Every batch is made before the workers start and outlives them: a
    // worker may still hold one when a failure unwinds the pass.
    std::vector<std::unique_ptr<Batch>> batches;
    for (std::size_t made = 0; made <= DesignPassBatchesInFlight; ++made)
        batches.push_back(std::make_unique<Batch>());
    std::vector<Batch *> spare;
    for (const std::unique_ptr<Batch> &batch : batches)
        spare.push_back(batch.get());
    std::vector<Result> found;
    found.reserve(std::size_t(DesignDatabase::PassBatchRows));
    // What the reader fills; its room goes to the batches and comes back.
    PackedRows reading;

    designpass::WorkerPool<Result> pool(workers, selected);
    const auto handBack = [&](Batch &batch) {
        // Copies, which share the results' data: the batch keeps them for
        // the workers to free (WorkerPool::submit).
        found.clear();
        for (const std::optional<Result> &result : batch.results)
            if (result)
                found.push_back(*result);
        if (!found.empty())
            deliver(found);
        found.clear();
        batch.rows.clear();
        spare.push_back(&batch);
    };
    const auto hand = [&](PackedRows &read) {
        Batch *filling = spare.back();
        spare.pop_back();
        // The batch's rows, emptied with their room kept, go back to the reader.
        std::swap(filling->rows, read);
        pool.submit(*filling);
        // Results are written as soon as they are there, and the reader waits
        // only when every batch is out.
        while (Batch *done = pool.takeOldest(spare.empty()))
            handBack(*done);
    };
    database.readDesigns(selection.filter, reading, hand);
    while (Batch *done = pool.takeOldest())
        handBack(*done);
}
