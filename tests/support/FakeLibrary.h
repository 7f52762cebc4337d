/*
 * Keeps a prompt library in memory: creates, shares and binds are logged, and the tasks answer
 * from fields the test sets. A create logs itself, waits and may fail in waitToCreate(), then goes
 * through created(), which returns the record already listed or adds the new one. The three shares
 * run through answer() in a like order: log, delay, error, result. Both delays use the one sleeper
 * given at construction, so whoever drives that sleeper decides when a waiting task goes on.
 */
#pragma once

#include "Protocols/PromptLibraryProviding.h"
#include "Utilities/KestavineError.h"
#include "Utilities/MessageError.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Sleeper.h"

#include <QStringList>

#include <chrono>

// A library whose lists a test sets (announce() tells the views); a share answers `shareURL`, or
// throws `shareError`, after an optional (virtual) delay. A create waits `createDelay`, then
// throws `createError` or adds the record to its list (announced) and returns it; a create under a
// document id already created returns that first record, as the store reads "already exists".
class FakeLibrary final : public ObservableObject, public PromptLibraryProviding {
public:
    // Needed only for a delay above zero; with both delays at 0 the sleeper is not touched.
    explicit FakeLibrary(std::shared_ptr<Sleeper> sleeper) : m_sleeper(std::move(sleeper)) {}

    QList<PromptCategory> currentCategories() const override { return categoryList; }
    QList<PromptItem> currentPrompts() const override { return promptList; }
    QList<SkillItem> currentSkills() const override { return skillList; }
    SyncState currentSyncState() const override { return syncState; }
    ObservableObject* announcer() override { return this; }
    void announce() { Q_EMIT objectWillChange(); }
    void bind(const QString& userID) override { events.append(QStringLiteral("bind:") + userID); }
    void unbind() override { events.append(QStringLiteral("unbind")); }
    QCoro::Task<PromptCategory> createCategory(QString name, QString colorHex, std::optional<QString> documentID) override {
        creates.append(QStringLiteral("category:") + name + QLatin1Char(':') + colorHex);
        // A missing id is logged as an empty string, so creates and createdIDs stay the same
        // length and the same index in both is the same call.
        createdIDs.append(documentID.value_or(QString()));
        co_await waitToCreate();
        // creates counts all three kinds and already holds this call: a first create without an id
        // makes "c1", and a prompt created after it makes "p2".
        PromptCategory category{documentID.value_or(QStringLiteral("c%1").arg(creates.size())), name, colorHex, 0, std::nullopt};
        co_return created(category, categoryList);
    }
    QCoro::Task<PromptItem> createPrompt(QString title, QString text, QString categoryID, std::optional<QString> documentID) override {
        creates.append(QStringLiteral("prompt:") + title + QLatin1Char(':') + text + QLatin1Char(':') + categoryID);
        createdIDs.append(documentID.value_or(QString()));
        co_await waitToCreate();
        PromptItem prompt{documentID.value_or(QStringLiteral("p%1").arg(creates.size())), title, text, categoryID, 0, std::nullopt};
        co_return created(prompt, promptList);
    }
    QCoro::Task<SkillItem> createSkill(QString title, QString text, std::optional<QString> sourceFilename,
                                       std::optional<QString> documentID) override {
        // "(none)" tells a skill without a source file from one whose filename is an empty string.
        creates.append(QStringLiteral("skill:") + title + QLatin1Char(':') + text + QLatin1Char(':') +
                       sourceFilename.value_or(QStringLiteral("(none)")));
        createdIDs.append(documentID.value_or(QString()));
        co_await waitToCreate();
        SkillItem skill{documentID.value_or(QStringLiteral("s%1").arg(creates.size())), title, text, sourceFilename, 0, std::nullopt};
        co_return created(skill, skillList);
    }
    // Passes on the task of answer() itself. A QCoro task runs at once up to its first suspension,
    // so the share is in shares before any delay ends.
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
    // Each create as "kind:fields", and the document id it was given.
    QStringList creates;
    QStringList createdIDs;
    std::optional<QString> createError;
    std::chrono::milliseconds createDelay{0};

private:
    // createError is read after the sleep, so a test can set or clear it while a create waits. A
    // throw leaves the list unchanged, but the call stays in creates and createdIDs.
    QCoro::Task<> waitToCreate() {
        if (createDelay.count() > 0) co_await m_sleeper->sleep(createDelay);
        if (createError) throw MessageError(*createError);
    }
    // Compares ids alone: a second create under a listed id drops its other fields and announces
    // nothing.
    template <typename T>
    T created(const T& item, QList<T>& list) {
        for (const T& existing : list)
            if (existing.id == item.id) return existing;
        // Sent before the append: a listener that reads the list directly from the signal still
        // sees the old one.
        Q_EMIT objectWillChange();
        list.append(item);
        return item;
    }
    QCoro::Task<QUrl> answer(QString what) {
        shares.append(what);
        if (shareDelay.count() > 0) co_await m_sleeper->sleep(shareDelay);
        if (shareError) throw MessageError(*shareError);
        co_return QUrl(shareURL); // a copy: the task takes what it returns
    }
    std::shared_ptr<Sleeper> m_sleeper;
};
