#include "Services/Library/LibraryStore.h"

#include "Services/Library/FirestoreRESTError.h"
#include "Utilities/CancellationError.h"
#include "Utilities/RandomText.h"

namespace {
QString stringOr(const FirestoreDocument& document, QStringView field, const QString& fallback) {
    return FirestoreDocument::readString(document.field(field)).value_or(fallback);
}

bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
    }
    return false;
}
} // namespace

LibraryStore::LibraryStore(std::shared_ptr<FirestoreDocumentClient> firestore, std::shared_ptr<IDTokenProvider> tokens,
                           QString logicalLibraryAppID, QUrl publicShareBaseURL, std::shared_ptr<Clock> clock,
                           std::shared_ptr<Sleeper> sleeper, QObject* parent)
    : ObservableObject(parent), m_firestore(std::move(firestore)), m_tokens(std::move(tokens)),
      m_logicalLibraryAppID(std::move(logicalLibraryAppID)), m_publicShareBaseURL(std::move(publicShareBaseURL)),
      m_clock(std::move(clock)), m_sleeper(std::move(sleeper)) {}

LibraryStore::~LibraryStore() {
    if (m_refresh) m_refresh->cancel();
    if (m_timer) m_timer->cancel();
}

// Mapping.

PromptCategory LibraryStore::makeCategory(const FirestoreDocument& document) {
    PromptCategory category;
    category.id = FirestoreDocument::documentID(document);
    category.name = stringOr(document, u"name", QStringLiteral("Untitled Category"));
    category.colorHex = FirestoreDocument::readString(document.field(u"color"));
    category.order = FirestoreDocument::readInt(document.field(u"order"));
    category.createdAt = FirestoreDocument::readDate(document.field(u"createdAt"));
    return category;
}

PromptItem LibraryStore::makePrompt(const FirestoreDocument& document) {
    PromptItem prompt;
    prompt.id = FirestoreDocument::documentID(document);
    prompt.title = stringOr(document, u"title", QStringLiteral("Untitled Prompt"));
    prompt.text = stringOr(document, u"text", QString());
    prompt.categoryID = stringOr(document, u"categoryId", QString());
    prompt.order = FirestoreDocument::readInt(document.field(u"order"));
    prompt.createdAt = FirestoreDocument::readDate(document.field(u"createdAt"));
    return prompt;
}

SkillItem LibraryStore::makeSkill(const FirestoreDocument& document) {
    SkillItem skill;
    skill.id = FirestoreDocument::documentID(document);
    skill.title = FirestoreDocument::readString(document.field(u"title"))
                      .value_or(stringOr(document, u"name", QStringLiteral("Untitled Skill")));
    skill.text = FirestoreDocument::readString(document.field(u"text")).value_or(stringOr(document, u"content", QString()));
    skill.sourceFilename = FirestoreDocument::readString(document.field(u"sourceFilename"));
    skill.order = FirestoreDocument::readInt(document.field(u"order"));
    skill.createdAt = FirestoreDocument::readDate(document.field(u"createdAt"));
    return skill;
}

void LibraryStore::sortCategories(QList<PromptCategory>& items) const {
    m_ordering.sort(items, [](const PromptCategory& c) -> const QString& { return c.name; });
}
void LibraryStore::sortPrompts(QList<PromptItem>& items) const {
    m_ordering.sort(items, [](const PromptItem& p) -> const QString& { return p.title; });
}
void LibraryStore::sortSkills(QList<SkillItem>& items) const {
    m_ordering.sort(items, [](const SkillItem& s) -> const QString& { return s.title; });
}

QStringList LibraryStore::userCollection(const QString& userID, const QString& collection) const {
    return {QStringLiteral("artifacts"), m_logicalLibraryAppID, QStringLiteral("users"), userID, collection};
}

QStringList LibraryStore::shareDocument(const QString& collection, const QString& shareID) const {
    return {QStringLiteral("artifacts"), m_logicalLibraryAppID, QStringLiteral("public"), QStringLiteral("data"),
            collection, shareID};
}

// Binding and refresh.

void LibraryStore::bind(const QString& userID) {
    if (m_boundUserID == userID) return;
    unbind();
    m_boundUserID = userID;
    ++m_binding;
    syncState = SyncState::loading();
    refreshNow();
    m_timer = CancellationToken();
    // Started at once (not deferred) so the first tick is exactly one interval after binding.
    runTimer(QPointer<LibraryStore>(this), m_sleeper, *m_timer);
}

void LibraryStore::unbind() {
    if (m_refresh) m_refresh->cancel();
    m_refresh.reset();
    if (m_timer) m_timer->cancel();
    m_timer.reset();
    m_boundUserID.reset();
    ++m_binding;
    categories = QList<PromptCategory>();
    prompts = QList<PromptItem>();
    skills = QList<SkillItem>();
    syncState = SyncState::idle();
}

void LibraryStore::refreshNow() {
    if (!m_boundUserID) return;
    if (m_refresh) m_refresh->cancel();
    if (categories->isEmpty() && prompts->isEmpty() && skills->isEmpty()) syncState = SyncState::loading();
    const CancellationToken cancelled;
    m_refresh = cancelled;
    startMainTask(this, [store = QPointer<LibraryStore>(this), userID = *m_boundUserID, cancelled] {
        return runRefresh(store, userID, cancelled);
    });
}

QCoro::Task<> LibraryStore::runTimer(QPointer<LibraryStore> store, std::shared_ptr<Sleeper> sleeper,
                                     CancellationToken cancelled) {
    for (;;) {
        co_await sleeper->sleep(refreshInterval);
        if (!store || cancelled.isCancelled()) co_return;
        store->refreshNow();
    }
}

QCoro::Task<> LibraryStore::runRefresh(QPointer<LibraryStore> store, QString userID, CancellationToken cancelled) {
    if (!store || cancelled.isCancelled()) co_return;
    const auto tokens = store->m_tokens;
    const auto firestore = store->m_firestore;
    const QStringList categoryPath = store->userCollection(userID, QStringLiteral("categories"));
    const QStringList promptPath = store->userCollection(userID, QStringLiteral("prompts"));
    const QStringList skillPath = store->userCollection(userID, QStringLiteral("skills"));
    QList<FirestoreDocument> categoryDocuments, promptDocuments, skillDocuments;
    std::exception_ptr failure;
    // A replaced refresh stops at its next answer rather than sending the rest of its requests.
    const auto stillWanted = [&] {
        if (!store || cancelled.isCancelled()) throw CancellationError();
    };
    try {
        const QString token = co_await tokens->validFirebaseIDToken();
        stillWanted();
        categoryDocuments = co_await firestore->fetchDocuments(categoryPath, token);
        stillWanted();
        promptDocuments = co_await firestore->fetchDocuments(promptPath, token);
        stillWanted();
        skillDocuments = co_await firestore->fetchDocuments(skillPath, token);
    } catch (...) {
        failure = std::current_exception();
    }
    // A refresh that was replaced or unbound, or whose store is gone, leaves no trace.
    if (!store || cancelled.isCancelled()) co_return;
    if (failure) {
        if (!isCancellation(failure)) store->syncState = SyncState::error(describeError(failure));
        co_return;
    }
    store->applyLoaded(categoryDocuments, promptDocuments, skillDocuments);
}

void LibraryStore::applyLoaded(const QList<FirestoreDocument>& categoryDocuments,
                               const QList<FirestoreDocument>& promptDocuments,
                               const QList<FirestoreDocument>& skillDocuments) {
    QList<PromptCategory> loadedCategories;
    loadedCategories.reserve(categoryDocuments.size());
    for (const auto& document : categoryDocuments) loadedCategories.append(makeCategory(document));
    sortCategories(loadedCategories);
    QList<PromptItem> loadedPrompts;
    loadedPrompts.reserve(promptDocuments.size());
    for (const auto& document : promptDocuments) loadedPrompts.append(makePrompt(document));
    sortPrompts(loadedPrompts);
    QList<SkillItem> loadedSkills;
    loadedSkills.reserve(skillDocuments.size());
    for (const auto& document : skillDocuments) loadedSkills.append(makeSkill(document));
    sortSkills(loadedSkills);
    // All four are published together, with no pause between them.
    categories = std::move(loadedCategories);
    prompts = std::move(loadedPrompts);
    skills = std::move(loadedSkills);
    syncState = SyncState::synced(m_clock->now());
}

// Creating.

QString LibraryStore::newDocumentID() {
    return RandomText::make(QLatin1StringView("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
                            documentIDLength);
}

QCoro::Task<LibraryStore::CreatedDocument> LibraryStore::writeNewDocument(QString collection, FirestoreFields fields,
                                                                          std::optional<QString> documentID) {
    if (!m_boundUserID) throw FirestoreRESTError::notSignedIn();
    const QString id = documentID.value_or(newDocumentID());
    // The user and binding of this moment: the path and "createdBy" never change mid-way.
    const QString userID = *m_boundUserID;
    const quint64 binding = m_binding;
    const auto tokens = m_tokens;
    const auto firestore = m_firestore;
    const auto clock = m_clock;
    const QStringList path = userCollection(userID, collection);

    const QString token = co_await tokens->validFirebaseIDToken();
    fields.insert_or_assign(QStringLiteral("createdAt"), FirestoreFieldValue::timestamp(clock->now()));
    fields.insert_or_assign(QStringLiteral("createdBy"), FirestoreFieldValue::string(userID));
    FirestoreDocument document = co_await firestore->createDocument(path, id, std::move(fields), token);
    co_return CreatedDocument{std::move(document), binding};
}

template <typename T>
void LibraryStore::showCreated(quint64 binding, const T& item, Published<QList<T>>& list) {
    // A user who signed out or was switched meanwhile keeps their lists as they are now.
    if (binding != m_binding) return;
    QList<T> items = list.get();
    // A refresh may already have listed the new document: keep each id once.
    const auto existing = std::find_if(items.begin(), items.end(), [&](const T& other) { return other.id == item.id; });
    if (existing != items.end()) *existing = item;
    else items.append(item);
    if constexpr (std::is_same_v<T, PromptCategory>) sortCategories(items);
    else if constexpr (std::is_same_v<T, PromptItem>) sortPrompts(items);
    else sortSkills(items);
    list = std::move(items);
    syncState = SyncState::synced(m_clock->now());
    refreshNow();
}

QCoro::Task<PromptCategory> LibraryStore::createCategory(QString name, QString colorHex,
                                                         std::optional<QString> documentID) {
    FirestoreFields fields{{QStringLiteral("name"), FirestoreFieldValue::string(name)},
                           {QStringLiteral("color"), FirestoreFieldValue::string(colorHex)}};
    QPointer<LibraryStore> self(this);
    const CreatedDocument created =
        co_await writeNewDocument(QStringLiteral("categories"), std::move(fields), std::move(documentID));
    PromptCategory category = makeCategory(created.document);
    if (self) self->showCreated(created.binding, category, self->categories);
    co_return category;
}

QCoro::Task<PromptItem> LibraryStore::createPrompt(QString title, QString text, QString categoryID,
                                                   std::optional<QString> documentID) {
    FirestoreFields fields{{QStringLiteral("title"), FirestoreFieldValue::string(title)},
                           {QStringLiteral("text"), FirestoreFieldValue::string(text)},
                           {QStringLiteral("categoryId"), FirestoreFieldValue::string(categoryID)}};
    QPointer<LibraryStore> self(this);
    const CreatedDocument created =
        co_await writeNewDocument(QStringLiteral("prompts"), std::move(fields), std::move(documentID));
    PromptItem prompt = makePrompt(created.document);
    if (self) self->showCreated(created.binding, prompt, self->prompts);
    co_return prompt;
}

QCoro::Task<SkillItem> LibraryStore::createSkill(QString title, QString text, std::optional<QString> sourceFilename,
                                                 std::optional<QString> documentID) {
    FirestoreFields fields{{QStringLiteral("title"), FirestoreFieldValue::string(title)},
                           {QStringLiteral("text"), FirestoreFieldValue::string(text)}};
    if (sourceFilename && !sourceFilename->isEmpty())
        fields.emplace(QStringLiteral("sourceFilename"), FirestoreFieldValue::string(*sourceFilename));
    QPointer<LibraryStore> self(this);
    const CreatedDocument created =
        co_await writeNewDocument(QStringLiteral("skills"), std::move(fields), std::move(documentID));
    SkillItem skill = makeSkill(created.document);
    if (self) self->showCreated(created.binding, skill, self->skills);
    co_return skill;
}

// Sharing.

QString LibraryStore::shareDocumentID(const QString& userID, const QString& contentID) const {
    return userID + QLatin1Char('_') + contentID + QLatin1Char('_') + QString::number(m_clock->now().toMSecsSinceEpoch());
}

QUrl LibraryStore::publicShareURL(const QUrl& base, const QString& queryItemName, const QString& shareID) {
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || base.host().isEmpty())
        throw FirestoreRESTError::invalidURL();
    QString path = base.path(QUrl::FullyEncoded);
    qsizetype start = 0, end = path.size();
    while (start < end && path[start] == QLatin1Char('/')) ++start;
    while (end > start && path[end - 1] == QLatin1Char('/')) --end;
    path = path.mid(start, end - start);
    QUrl url = base;
    url.setPath(path.isEmpty() ? QStringLiteral("/public") : QLatin1Char('/') + path + QStringLiteral("/public"),
                QUrl::TolerantMode);
    // Encoded by hand: QUrlQuery would leave "+" (and Firestore ids may hold "&" or "=").
    url.setQuery(QString::fromLatin1(QUrl::toPercentEncoding(queryItemName)) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(shareID)),
                 QUrl::StrictMode);
    if (!url.isValid()) throw FirestoreRESTError::invalidURL();
    return url;
}

QCoro::Task<QUrl> LibraryStore::share(QString queryItemName, QString collection, QString contentID,
                                      FirestoreFields fields) {
    if (!m_boundUserID) throw FirestoreRESTError::notSignedIn();
    const QString userID = *m_boundUserID;
    const auto tokens = m_tokens;
    const auto firestore = m_firestore;
    const auto clock = m_clock;
    const QString shareID = shareDocumentID(userID, contentID);
    // The link is checked before anything is written, so a bad base leaves no document behind.
    const QUrl link = publicShareURL(m_publicShareBaseURL, queryItemName, shareID);
    const QStringList path = shareDocument(collection, shareID);

    const QString token = co_await tokens->validFirebaseIDToken();
    fields.insert_or_assign(QStringLiteral("sharedBy"), FirestoreFieldValue::string(userID));
    fields.insert_or_assign(QStringLiteral("orgId"), FirestoreFieldValue::null());
    fields.insert_or_assign(QStringLiteral("sharedAt"), FirestoreFieldValue::timestamp(clock->now()));
    co_await firestore->setDocument(path, std::move(fields), token);
    co_return link;
}

QCoro::Task<QUrl> LibraryStore::sharePrompt(PromptItem prompt) {
    FirestoreFields fields{{QStringLiteral("title"), FirestoreFieldValue::string(prompt.title)},
                           {QStringLiteral("text"), FirestoreFieldValue::string(prompt.text)}};
    return share(QStringLiteral("promptId"), QStringLiteral("sharedPrompts"), prompt.id, std::move(fields));
}

QCoro::Task<QUrl> LibraryStore::shareSkill(SkillItem skill) {
    // Skills are published beside prompts, under the same query item.
    FirestoreFields fields{{QStringLiteral("title"), FirestoreFieldValue::string(skill.title)},
                           {QStringLiteral("text"), FirestoreFieldValue::string(skill.text)},
                           {QStringLiteral("sourceType"), FirestoreFieldValue::string(QStringLiteral("skill"))}};
    if (skill.sourceFilename && !skill.sourceFilename->isEmpty())
        fields.emplace(QStringLiteral("sourceFilename"), FirestoreFieldValue::string(*skill.sourceFilename));
    return share(QStringLiteral("promptId"), QStringLiteral("sharedPrompts"), skill.id, std::move(fields));
}

QCoro::Task<QUrl> LibraryStore::shareCategory(PromptCategory category) {
    // The category's prompts as the list holds them now.
    QList<FirestoreFieldValue> shared;
    for (const PromptItem& prompt : prompts.get()) {
        if (prompt.categoryID != category.id) continue;
        shared.append(FirestoreFieldValue::map({{QStringLiteral("title"), FirestoreFieldValue::string(prompt.title)},
                                                {QStringLiteral("text"), FirestoreFieldValue::string(prompt.text)}}));
    }
    FirestoreFields fields{{QStringLiteral("name"), FirestoreFieldValue::string(category.name)},
                           {QStringLiteral("prompts"), FirestoreFieldValue::array(std::move(shared))}};
    return share(QStringLiteral("categoryId"), QStringLiteral("sharedCategories"), category.id, std::move(fields));
}
