/*
 * Parks each job beside a promise its caller awaits; releasing runs the job before finishing the
 * promise, so the waiter finds the work done.
 */
#include "HeldWorker.h"

#include <QCoroFuture>

QCoro::Task<> HeldWorker::run(std::function<void()> job) {
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> released = done->future();
    m_jobs.push_back({std::move(job), done});
    co_await released;
}

bool HeldWorker::releaseOldest() {
    if (m_jobs.empty()) return false;
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
    job.work();
    job.done->finish();
    return true;
}
