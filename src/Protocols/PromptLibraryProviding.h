#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Models/SkillItem.h"
#include "Models/SyncState.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class ObservableObject;

// What the state hub and the editors need of the library store: its current lists (in library
// order), binding to the signed-in user, the three creates (each writes one new document and
// yields the record the server returned, or throws) and the three share operations (each writes a
// public share document and yields its link, or throws).
class PromptLibraryProviding {
public:
    virtual ~PromptLibraryProviding() = default;
    virtual QList<PromptCategory> currentCategories() const = 0;
    virtual QList<PromptItem> currentPrompts() const = 0;
    virtual QList<SkillItem> currentSkills() const = 0;
    virtual SyncState currentSyncState() const = 0;
    // Announces every change of the lists and the sync state; views re-render on it.
    virtual ObservableObject* announcer() { return nullptr; }
    virtual void bind(const QString& userID) = 0;
    virtual void unbind() = 0;
    // `documentID` names the new document; an editor keeps one per item it creates, so a retry
    // after a failure whose answer was lost finds the first document instead of adding another.
    virtual QCoro::Task<PromptCategory> createCategory(QString name, QString colorHex, std::optional<QString> documentID) = 0;
    virtual QCoro::Task<PromptItem> createPrompt(QString title, QString text, QString categoryID,
                                                 std::optional<QString> documentID) = 0;
    virtual QCoro::Task<SkillItem> createSkill(QString title, QString text, std::optional<QString> sourceFilename,
                                               std::optional<QString> documentID) = 0;
    virtual QCoro::Task<QUrl> sharePrompt(PromptItem prompt) = 0;
    virtual QCoro::Task<QUrl> shareSkill(SkillItem skill) = 0;
    virtual QCoro::Task<QUrl> shareCategory(PromptCategory category) = 0;
};
