#pragma once

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Work over a range split into chunks that Qt's thread pool runs side by side, the calling
// thread taking part. Each chunk must touch only its own part.
namespace ParallelChunks {

// The bounds of the chunks of [0, count): chunk c is [bounds[c], bounds[c + 1]). There are at
// most `perThread` chunks for each thread of the pool, each at least `minChunk` long, one for a
// small count. Several chunks a thread let the threads that run share out the work of one that
// the system holds back.
inline std::vector<qsizetype> bounds(qsizetype count, qsizetype minChunk, qsizetype perThread = 1) {
    const qsizetype threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount()) * std::max<qsizetype>(1, perThread);
    const qsizetype chunks = std::clamp(count / std::max<qsizetype>(1, minChunk), qsizetype(1), threads);
    std::vector<qsizetype> result;
    for (qsizetype c = 0; c <= chunks; ++c) result.push_back(count * c / chunks);
    return result;
}

namespace detail {
// What the caller and its helpers share. A helper that starts after every chunk was taken
// leaves at once: the caller waits only for the chunks that were taken, never for a thread to
// wake, which on a busy machine can take longer than the work.
struct Run {
    explicit Run(size_t count) : chunks(count) {}
    const size_t chunks;
    std::atomic<size_t> next{0};
    std::function<void(size_t)> work; // valid while the caller waits
    std::mutex mutex;
    std::condition_variable finished;
    size_t done = 0; // under the mutex
    std::exception_ptr error;

    // Takes and runs chunks until none is left.
    void take() {
        for (size_t c; (c = next.fetch_add(1)) < chunks;) {
            std::exception_ptr failed;
            try {
                work(c);
            } catch (...) {
                failed = std::current_exception();
            }
            const std::lock_guard lock(mutex);
            if (failed && !error) error = failed;
            if (++done == chunks) finished.notify_all();
        }
    }
};
} // namespace detail

// Runs work(begin, end) for every chunk and returns when all are done; rethrows the first
// exception a chunk threw, once all are done.
template <typename Work>
void run(const std::vector<qsizetype>& bounds, Work work) {
    if (bounds.size() <= 2) {
        if (bounds.size() == 2) work(bounds[0], bounds[1]);
        return;
    }
    const size_t chunks = bounds.size() - 1;
    auto state = std::make_shared<detail::Run>(chunks);
    state->work = [&](size_t c) { work(bounds[c], bounds[c + 1]); };
    QThreadPool* pool = QThreadPool::globalInstance();
    for (size_t helper = 1; helper < chunks; ++helper) {
        if (!pool->tryStart([state] { state->take(); })) break; // the pool is busy: fewer helpers
    }
    state->take();
    std::unique_lock lock(state->mutex);
    state->finished.wait(lock, [&] { return state->done == chunks; });
    if (state->error) std::rethrow_exception(state->error);
}

} // namespace ParallelChunks
