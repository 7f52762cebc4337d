#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// Starts `work` as a main-thread task after the current call has returned. The task does not
// start if `context` is gone by then. Failures that escape the task end it silently: the
// system publishes outcomes, it never reports them from a detached task.
void startMainTask(QObject* context, std::function<QCoro::Task<>()> work);
