#include "State/ShareGate.h"

#include "State/AppState.h"
#include "Utilities/MainTask.h"

#include <QPointer>

ShareGate::ShareGate(AppState& appState) : m_appState(appState) {}

bool ShareGate::beginSharing(const QString& targetID, std::function<QCoro::Task<>()> operation) {
    if (sharingTargetID()) return false;
    sharingTargetID = targetID;
    QPointer<ShareGate> gate(this);
    startMainTask(this, [gate, targetID, operation = std::move(operation)]() -> QCoro::Task<> {
        try {
            QCoro::Task<> running = operation();
            co_await running;
        } catch (...) {
            // The hub publishes share failures itself; the key is cleared all the same.
        }
        if (gate && gate->sharingTargetID() == targetID) gate->sharingTargetID = std::nullopt;
    });
    return true;
}

bool ShareGate::sharePrompt(const PromptItem& prompt) {
    QPointer<AppState> state(&m_appState);
    return beginSharing(key(prompt), [state, prompt]() -> QCoro::Task<> {
        if (!state) co_return;
        QCoro::Task<> sharing = state->share(prompt);
        co_await sharing;
    });
}

bool ShareGate::shareSkill(const SkillItem& skill) {
    QPointer<AppState> state(&m_appState);
    return beginSharing(key(skill), [state, skill]() -> QCoro::Task<> {
        if (!state) co_return;
        QCoro::Task<> sharing = state->share(skill);
        co_await sharing;
    });
}

bool ShareGate::shareCategory(const PromptCategory& category) {
    QPointer<AppState> state(&m_appState);
    return beginSharing(key(category), [state, category]() -> QCoro::Task<> {
        if (!state) co_return;
        QCoro::Task<> sharing = state->share(category);
        co_await sharing;
    });
}
