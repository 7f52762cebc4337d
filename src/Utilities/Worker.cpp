#include "Utilities/Worker.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

std::shared_ptr<Worker> Worker::system() {
    static const std::shared_ptr<Worker> instance = std::make_shared<ThreadPoolWorker>();
    return instance;
}

QCoro::Task<> ThreadPoolWorker::run(std::function<void()> job) {
    struct Outstanding {
        Outstanding() { ++s_outstanding; }
        ~Outstanding() { --s_outstanding; }
    } outstanding;
    QFuture<void> future = QtConcurrent::run(std::move(job));
    co_await future;
}
