#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <vector>

// Work over a range split into chunks that Qt's thread pool runs side by side, the calling
// thread taking part. Each chunk must touch only its own part.
namespace ParallelChunks {

// The bounds of the chunks of [0, count): chunk c is [bounds[c], bounds[c + 1]). There are at
// most as many chunks as the pool has threads, each at least `minChunk` long, one for a small count.
inline std::vector<qsizetype> bounds(qsizetype count, qsizetype minChunk) {
    const qsizetype threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const qsizetype chunks = std::clamp(count / std::max<qsizetype>(1, minChunk), qsizetype(1), threads);
    std::vector<qsizetype> result;
    for (qsizetype c = 0; c <= chunks; ++c) result.push_back(count * c / chunks);
    return result;
}

// Runs work(begin, end) for every chunk and returns when all are done.
template <typename Work>
void run(const std::vector<qsizetype>& bounds, Work work) {
    if (bounds.size() <= 2) {
        if (bounds.size() == 2) work(bounds[0], bounds[1]);
        return;
    }
    std::vector<size_t> chunks(bounds.size() - 1);
    for (size_t c = 0; c < chunks.size(); ++c) chunks[c] = c;
    QtConcurrent::blockingMap(chunks, [&](size_t c) { work(bounds[c], bounds[c + 1]); });
}

} // namespace ParallelChunks
