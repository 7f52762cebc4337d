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
        if (gate) gate->finishSharing(targetID);
    });
    return true;
}

void ShareGate::finishSharing(const QString& targetID) {
    if (sharingTargetID() == targetID) sharingTargetID = std::nullopt;
}

namespace {
// The hub's share action for one item, held weakly: a hub that is gone shares nothing.
template <typename Item>
std::function<QCoro::Task<>()> hubShare(AppState& appState, Item item) {
    QPointer<AppState> state(&appState);
    return [state, item]() -> QCoro::Task<> {
        if (!state) co_return;
        QCoro::Task<> sharing = state->share(item);
        co_await sharing;
    };
}
} // namespace

bool ShareGate::sharePrompt(const PromptItem& prompt) { return beginSharing(key(prompt), hubShare(m_appState, prompt)); }
bool ShareGate::shareSkill(const SkillItem& skill) { return beginSharing(key(skill), hubShare(m_appState, skill)); }
bool ShareGate::shareCategory(const PromptCategory& category) {
    return beginSharing(key(category), hubShare(m_appState, category));
}
