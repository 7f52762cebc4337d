/*
 * Runs a job on Qt's pool, counting it until the awaiting coroutine has resumed and finished.
 */
#include "Utilities/ThreadPoolWorker.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

QCoro::Task<> ThreadPoolWorker::run(std::function<void()> job) {
    struct Outstanding {
        Outstanding() { ++s_outstanding; }
        ~Outstanding() { --s_outstanding; }
    } outstanding;
    QFuture<void> future = QtConcurrent::run(std::move(job));
    co_await future;
}
