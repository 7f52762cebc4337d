#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Models/SkillItem.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Published.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AppState;

// One share at a time for the whole application. The gate belongs to the hub, not to a view, so
// closing and reopening the picker while a share runs cannot start a second one beside it.
class ShareGate final : public ObservableObject {
    Q_OBJECT
public:
    explicit ShareGate(AppState& appState);

    // The key of the share in progress ("prompt:", "skill:" or "category:" and the item's id);
    // none while no share runs.
    Published<std::optional<QString>> sharingTargetID{this};

    static QString key(const PromptItem& prompt) { return QStringLiteral("prompt:") + prompt.id; }
    static QString key(const SkillItem& skill) { return QStringLiteral("skill:") + skill.id; }
    static QString key(const PromptCategory& category) { return QStringLiteral("category:") + category.id; }

    // Starts `operation` in a main-thread task unless a share runs (then the request is dropped
    // and false returned). When it ends, the key is cleared only if it is still the one set here.
    bool beginSharing(const QString& targetID, std::function<QCoro::Task<>()> operation);

    // The hub's share action for the item, through beginSharing().
    bool sharePrompt(const PromptItem& prompt);
    bool shareSkill(const SkillItem& skill);
    bool shareCategory(const PromptCategory& category);

    bool isSharing() const { return sharingTargetID().has_value(); }
    bool isSharing(const QString& targetID) const { return sharingTargetID() == targetID; }

private:
    // Clears the key only if it is still the one the ended share set.
    void finishSharing(const QString& targetID);

    AppState& m_appState;
};
