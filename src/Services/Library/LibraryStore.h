#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Models/SkillItem.h"
#include "Models/SyncState.h"
#include "Protocols/IDTokenProvider.h"
#include "Protocols/PromptLibraryProviding.h"
#include "Services/Library/FirestoreDocumentClient.h"
#include "Services/Library/LibraryOrdering.h"
#include "Utilities/CancellationToken.h"
#include "Utilities/Clock.h"
#include "Utilities/MainTask.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Published.h"
#include "Utilities/Sleeper.h"

#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

// The signed-in user's library (categories, prompts, skills) kept in step with Firestore:
// loaded when bound, refreshed every 45 seconds, extended by creates, published as share links.
// Main thread only.
class LibraryStore final : public ObservableObject, public PromptLibraryProviding {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds refreshInterval = std::chrono::seconds(45);

    LibraryStore(std::shared_ptr<FirestoreDocumentClient> firestore, std::shared_ptr<IDTokenProvider> tokens,
                 QString logicalLibraryAppID, QUrl publicShareBaseURL, std::shared_ptr<Clock> clock = Clock::system(),
                 std::shared_ptr<Sleeper> sleeper = Sleeper::system(), QObject* parent = nullptr);
    ~LibraryStore() override;

    // Always in library order; written only by the store.
    Published<QList<PromptCategory>> categories{this};
    Published<QList<PromptItem>> prompts{this};
    Published<QList<SkillItem>> skills{this};
    Published<SyncState> syncState{this, SyncState::idle()};

    // Binding to a new user empties the lists, loads at once and every 45 seconds after.
    void bind(const QString& userID) override;
    void unbind() override;
    // A fresh load of all three lists, replacing a running one. Returns at once.
    void refreshNow();
    std::optional<QString> boundUserID() const { return m_boundUserID; }

    // Each writes one document, shows the record the server returned at once and reloads.
    //
    // The document's id is chosen here, not by the server, so a create can never make a second
    // document: a request that Qt resends after a dropped connection, or that the caller retries
    // after a time-out whose answer was lost, finds the first one and reads as created. Without
    // `documentID` every call draws a fresh id. An editor that lets the user save again after a
    // failed save keeps one id per draft: it takes newDocumentID() when the draft starts and
    // passes it to every attempt, so the retry cannot add a second copy of the item.
    QCoro::Task<PromptCategory> createCategory(QString name, QString colorHex,
                                               std::optional<QString> documentID = std::nullopt) override;
    QCoro::Task<PromptItem> createPrompt(QString title, QString text, QString categoryID,
                                         std::optional<QString> documentID = std::nullopt) override;
    QCoro::Task<SkillItem> createSkill(QString title, QString text, std::optional<QString> sourceFilename,
                                       std::optional<QString> documentID = std::nullopt) override;
    // A fresh id for an item being created: 20 characters of the alphabet of the server's own
    // ids (A-Z, a-z, 0-9), from the system's secure random generator.
    static QString newDocumentID();
    static constexpr int documentIDLength = 20;

    // Each writes a public copy and returns its link; the lists stay as they are.
    QCoro::Task<QUrl> sharePrompt(PromptItem prompt) override;
    QCoro::Task<QUrl> shareSkill(SkillItem skill) override;
    QCoro::Task<QUrl> shareCategory(PromptCategory category) override;

    QList<PromptCategory> currentCategories() const override { return categories(); }
    QList<PromptItem> currentPrompts() const override { return prompts(); }
    QList<SkillItem> currentSkills() const override { return skills(); }
    SyncState currentSyncState() const override { return syncState(); }
    ObservableObject* announcer() override { return this; }

    // Documents to records, every missing or unusable field taking its default.
    static PromptCategory makeCategory(const FirestoreDocument& document);
    static PromptItem makePrompt(const FirestoreDocument& document);
    static SkillItem makeSkill(const FirestoreDocument& document);

    // The base's path trimmed of "/" with "/public" appended, and the one query item. A base
    // that is not an absolute http(s) address with a host throws invalidURL.
    static QUrl publicShareURL(const QUrl& base, const QString& queryItemName, const QString& shareID);
    // "<user>_<item>_<milliseconds since 1970>".
    QString shareDocumentID(const QString& userID, const QString& contentID) const;

    void sortCategories(QList<PromptCategory>& items) const;
    void sortPrompts(QList<PromptItem>& items) const;
    void sortSkills(QList<SkillItem>& items) const;

private:
    QStringList userCollection(const QString& userID, const QString& collection) const;
    QStringList shareDocument(const QString& collection, const QString& shareID) const;
    void applyLoaded(const QList<FirestoreDocument>& categoryDocuments, const QList<FirestoreDocument>& promptDocuments,
                     const QList<FirestoreDocument>& skillDocuments);
    QCoro::Task<QUrl> share(QString queryItemName, QString collection, QString contentID, FirestoreFields fields);
    struct CreatedDocument {
        FirestoreDocument document;
        quint64 binding;
    };
    QCoro::Task<CreatedDocument> writeNewDocument(QString collection, FirestoreFields fields,
                                                  std::optional<QString> documentID);
    template <typename T>
    void showCreated(quint64 binding, const T& item, Published<QList<T>>& list);
    static QCoro::Task<> runRefresh(QPointer<LibraryStore> store, QString userID, CancellationToken cancelled);
    static QCoro::Task<> runTimer(QPointer<LibraryStore> store, std::shared_ptr<Sleeper> sleeper,
                                  CancellationToken cancelled);

    std::shared_ptr<FirestoreDocumentClient> m_firestore;
    std::shared_ptr<IDTokenProvider> m_tokens;
    QString m_logicalLibraryAppID;
    QUrl m_publicShareBaseURL;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<Sleeper> m_sleeper;
    LibraryOrdering m_ordering;

    std::optional<QString> m_boundUserID;
    quint64 m_binding = 0; // changes with every bind and unbind
    std::optional<CancellationToken> m_refresh;
    std::optional<CancellationToken> m_timer;
};
