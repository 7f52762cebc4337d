#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// Runs work away from the main thread, so that decoding and sorting a large library never holds
// up the event loop. Injected so tests can hold a job back while they change the store.
class Worker {
public:
    virtual ~Worker() = default;
    // Runs `job` on another thread; the task resumes on the calling thread once the job has run.
    virtual QCoro::Task<> run(std::function<void()> job) = 0;

    // The process-wide worker over Qt's global thread pool.
    static std::shared_ptr<Worker> system();
};

// Runs `work` on `worker` and yields its result here, or rethrows here what it threw. The work
// should move what it captured into locals, so that it is also freed on the worker.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work&>> runOnWorker(std::shared_ptr<Worker> worker, Work work) {
    using Result = std::invoke_result_t<Work&>;
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    std::function<void()> job = [outcome, work = std::move(work)]() mutable {
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    };
    QCoro::Task<> ran = worker->run(std::move(job));
    co_await ran;
    if (outcome->error) std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}
