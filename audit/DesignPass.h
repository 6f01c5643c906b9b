#pragma once

#include "audit/DesignSelection.h"
#include "store/DesignDatabase.h"

#include <QString>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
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

// Designs in flight: enough to keep every worker busy while the next batch is
// read, few enough that memory does not grow with the database.
inline constexpr std::size_t DesignPassBatchSize = 256;

namespace designpass {

// A batch of designs and, once computed, their results in the same order.
template <typename Result> struct Batch {
    std::vector<StoredRow> rows;
    std::vector<Result> results;
};

// Computes one batch on worker threads while the caller reads the next: the
// read is a single statement on one connection and cannot be shared out, so
// it runs beside the work instead of before it. Each worker takes the next
// design not yet taken, so the order of the results is the order of the rows
// however the work falls. The first exception a worker meets stops the others
// and is thrown by wait(); the destructor waits too, so a read that fails
// halfway never leaves a thread running.
template <typename Result> class BatchComputation {
public:
    using Compute = std::function<Result(std::size_t worker, const StoredRow &row)>;

    BatchComputation(std::size_t workers, const Compute &compute)
        : m_compute(compute), m_failures(workers)
    {
    }
    ~BatchComputation() { join(); }
    BatchComputation(const BatchComputation &) = delete;
    BatchComputation &operator=(const BatchComputation &) = delete;

    bool isRunning() const { return !m_threads.empty(); }

    void start(Batch<Result> &batch)
    {
        m_batch = &batch;
        batch.results.resize(batch.rows.size());
        m_next = 0;
        const std::size_t threads = std::min(m_failures.size(), batch.rows.size());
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
                // The row is freed here, on the worker, once its result is made.
                const StoredRow row = std::move(m_batch->rows[index]);
                m_batch->results[index] = m_compute(worker, row);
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

    const Compute &m_compute;
    std::vector<std::exception_ptr> m_failures;
    std::vector<std::thread> m_threads;
    Batch<Result> *m_batch = nullptr;
    std::atomic<std::size_t> m_next{0};
};

} // namespace designpass

// Runs compute(worker, row) for every design the selection takes, worker being
// 0 .. workers - 1 and never running twice at once, so each may keep tools of
// its own. deliver runs on the calling thread with each batch's results, in
// row order, before the next batch is handed out. Throws what the read, a
// compute or a deliver throws, after every worker has stopped.
template <typename Result>
void runDesignPass(DesignDatabase &database, const DesignSelection &selection, std::size_t workers,
                   const std::function<Result(std::size_t worker, const StoredRow &row)> &compute,
                   const std::function<void(std::vector<Result> &results)> &deliver)
{
    using Batch = designpass::Batch<Result>;
    // The reader fills one batch while the workers compute the other.
    Batch batches[2];
    Batch *filling = &batches[0];
    Batch *computed = &batches[1];
    designpass::BatchComputation<Result> computation(workers, compute);
    const auto handOver = [&] {
        if (!computed->results.empty())
            deliver(computed->results);
        computed->rows.clear();
        computed->results.clear();
    };
    const auto hand = [&] {
        if (computation.isRunning()) {
            computation.wait();
            handOver();
        }
        std::swap(filling, computed);
        computation.start(*computed);
    };

    forEachSelectedDesign(database, selection, [&](StoredRow &&row) {
        filling->rows.push_back(std::move(row));
        if (filling->rows.size() == DesignPassBatchSize)
            hand();
    });
    hand();
    computation.wait();
    handOver();
}
