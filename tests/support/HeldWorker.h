#pragma once

#include "Utilities/Worker.h"

#include <QPromise>

#include <deque>
#include <functional>
#include <memory>

// A worker that keeps each job until the test lets it run, so that a test can change the store
// while a refresh's mapping is still to come. A released job runs on the calling thread; the
// task that waited for it goes on at the next turn of the event loop.
class HeldWorker final : public Worker {
public:
    QCoro::Task<> run(std::function<void()> job) override;

    int held() const { return static_cast<int>(m_jobs.size()); }
    // Runs the oldest job held; false when none is.
    bool releaseOldest();

private:
    struct Job {
        std::function<void()> work;
        std::shared_ptr<QPromise<void>> done;
    };
    std::deque<Job> m_jobs;
};
