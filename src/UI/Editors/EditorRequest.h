#pragma once

#include "State/AppState.h"
#include "Utilities/KestavineError.h"
#include "Utilities/MainTask.h"

#include <QPointer>

#include <exception>
#include <functional>
#include <optional>

// The cloud work an editor starts (a save, a category, an optimization): a main-thread task that
// is never cancelled. On success `publish` writes the hub (also when the editor is gone); then
// `succeeded` or `failed` (with the error's text) runs only while `owner`, the editor's draft,
// still exists: a late answer touches no editor that is gone.
namespace EditorRequest {

template <typename T>
void start(QObject* owner, AppState& appState, std::function<QCoro::Task<T>(AppState&)> request,
           std::function<void(AppState&, const T&)> publish, std::function<void(const T&)> succeeded,
           std::function<void(const QString&)> failed) {
    QPointer<QObject> self(owner);
    QPointer<AppState> state(&appState);
    startMainTask(nullptr, [self, state, request = std::move(request), publish = std::move(publish),
                            succeeded = std::move(succeeded), failed = std::move(failed)]() -> QCoro::Task<> {
        if (!state) co_return;
        std::exception_ptr failure;
        std::optional<T> result;
        try {
            auto task = request(*state);
            result = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (result && state && publish) publish(*state, *result);
        if (!self) co_return;
        if (result) succeeded(*result);
        else failed(describeError(failure));
    });
}

} // namespace EditorRequest
