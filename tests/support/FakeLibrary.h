#pragma once

#include "Protocols/PromptLibraryProviding.h"
#include "Utilities/KestavineError.h"
#include "Utilities/MessageError.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Sleeper.h"

#include <QStringList>

#include <chrono>

// A library whose lists a test sets (announce() tells the views); a share answers `shareURL`, or
// throws `shareError`, after an optional (virtual) delay.
class FakeLibrary final : public ObservableObject, public PromptLibraryProviding {
public:
    explicit FakeLibrary(std::shared_ptr<Sleeper> sleeper) : m_sleeper(std::move(sleeper)) {}

    QList<PromptCategory> currentCategories() const override { return categoryList; }
    QList<PromptItem> currentPrompts() const override { return promptList; }
    QList<SkillItem> currentSkills() const override { return skillList; }
    SyncState currentSyncState() const override { return syncState; }
    ObservableObject* announcer() override { return this; }
    void announce() { Q_EMIT objectWillChange(); }
    void bind(const QString& userID) override { events.append(QStringLiteral("bind:") + userID); }
    void unbind() override { events.append(QStringLiteral("unbind")); }
    QCoro::Task<QUrl> sharePrompt(PromptItem prompt) override { return answer(QStringLiteral("prompt:") + prompt.id); }
    QCoro::Task<QUrl> shareSkill(SkillItem skill) override { return answer(QStringLiteral("skill:") + skill.id); }
    QCoro::Task<QUrl> shareCategory(PromptCategory category) override {
        return answer(QStringLiteral("category:") + category.id);
    }

    QList<PromptCategory> categoryList;
    QList<PromptItem> promptList;
    QList<SkillItem> skillList;
    SyncState syncState = SyncState::idle();
    QStringList events;
    QStringList shares;
    QUrl shareURL = QUrl(QStringLiteral("https://share.example.com/public?promptId=u_p_1"));
    std::optional<QString> shareError;
    std::chrono::milliseconds shareDelay{0};

private:
    QCoro::Task<QUrl> answer(QString what) {
        shares.append(what);
        if (shareDelay.count() > 0) co_await m_sleeper->sleep(shareDelay);
        if (shareError) throw MessageError(*shareError);
        co_return QUrl(shareURL); // a copy: the task takes what it returns
    }
    std::shared_ptr<Sleeper> m_sleeper;
};
