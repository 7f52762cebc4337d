/*
 * Creates the shared pool worker on first use and keeps it.
 */
#include "Utilities/Worker.h"

#include "Utilities/ThreadPoolWorker.h"

std::shared_ptr<Worker> Worker::system() {
    static const std::shared_ptr<Worker> instance = std::make_shared<ThreadPoolWorker>();
    return instance;
}
