/*
 * Queues a coroutine on the receiver's event loop and lets it run with nobody awaiting it.
 */
#include "Utilities/MainTask.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
// Taking `work` by value keeps the callable and its captures in this coroutine's frame until the
// task ends.
QCoro::Task<> runDetached(std::function<QCoro::Task<>()> work) {
    try {
        co_await work();
    } catch (...) {
    }
}
} // namespace

void startMainTask(QObject* context, std::function<QCoro::Task<>()> work) {
    QObject* receiver = context ? context : QCoreApplication::instance();
    QPointer<QObject> guard(receiver);
    QMetaObject::invokeMethod(
        receiver,
        [guard, work = std::move(work)]() mutable {
            if (!guard) return;
            runDetached(std::move(work));
        },
        Qt::QueuedConnection);
}
