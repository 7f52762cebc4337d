#pragma once

#include "Utilities/TransportError.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QPromise>
#include <QThread>

#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

// A QNetworkAccessManager on a thread of its own: the requests a client runs there are sent,
// received and their answers read on that thread, so that megabytes of answer never pass through
// the main thread's event loop. Destroying it aborts what is still in flight.
class NetworkThread {
public:
    NetworkThread();
    ~NetworkThread();
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    // Runs work(network, args...), a coroutine, on the thread; the task resumes on the calling
    // thread with its result, or rethrows what it threw. The arguments are copied to the thread.
    template <typename T, typename... Params, typename... Args>
    QCoro::Task<T> run(QCoro::Task<T> (*work)(QNetworkAccessManager&, Params...), Args&&... args);

private:
    template <typename T>
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    template <typename T, typename... Params>
    static QCoro::Task<> deliver(QCoro::Task<T> (*work)(QNetworkAccessManager&, Params...), QNetworkAccessManager* network,
                                 std::shared_ptr<Outcome<T>> outcome, std::shared_ptr<QPromise<void>> done,
                                 std::tuple<std::decay_t<Params>...> params) {
        try {
            QCoro::Task<T> task = std::apply([&](auto&... p) { return work(*network, std::move(p)...); }, params);
            outcome->value.emplace(co_await task);
        } catch (...) {
            outcome->error = std::current_exception();
        }
        done->finish();
    }

    QThread m_thread;
    QObject* m_context;                         // lives on m_thread
    QNetworkAccessManager* m_network = nullptr; // made and destroyed on m_thread
};

template <typename T, typename... Params, typename... Args>
QCoro::Task<T> NetworkThread::run(QCoro::Task<T> (*work)(QNetworkAccessManager&, Params...), Args&&... args) {
    auto outcome = std::make_shared<Outcome<T>>();
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    QFuture<void> finished = done->future();
    QMetaObject::invokeMethod(
        m_context,
        [work, network = m_network, outcome, done,
         params = std::tuple<std::decay_t<Params>...>(std::forward<Args>(args)...)]() mutable {
            deliver<T, Params...>(work, network, outcome, done, std::move(params));
        },
        Qt::QueuedConnection);
    co_await finished;
    if (outcome->error) std::rethrow_exception(outcome->error);
    if (!outcome->value) throw TransportError(QNetworkReply::OperationCanceledError, QStringLiteral("The request was cancelled."));
    co_return std::move(*outcome->value);
}
