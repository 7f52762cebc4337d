/*
 * Keeps the bound user's categories, prompts and skills in step with Firestore, and creates and
 * shares records. bind() starts a refresh and a timer that repeats it; a refresh fetches the three
 * collections, maps and sorts them on the worker, then publishes the lists together. Work that
 * waits can outlive its user or the store, so refreshes carry a cancellation token, creates carry
 * a binding number, and both are checked before the lists are touched. Records that did not change
 * are carried over from the previous lists, so their texts are not built again.
 */
#include "Services/Library/LibraryStore.h"

#include "Services/Library/FirestoreRESTError.h"
#include "Utilities/CancellationError.h"
#include "Utilities/ParallelChunks.h"
#include "Utilities/RandomText.h"

#include <string_view>
#include <unordered_map>

namespace {

// `previous` itself when the new list holds the same records in the same places.
template <typename T>
QList<T> keepingList(QList<T> items, const QList<T>& previous) {
    // QList is implicitly shared, so returning `previous` gives back the data already held and
    // lets the new copy go.
    return items == previous ? previous : items;
}

bool isCancellation(const std::exception_ptr& error) {
    // An exception_ptr cannot be inspected directly; rethrowing it is the way to learn its type.
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError&) {
        return true;
    } catch (...) {
    }
    return false;
}
} // namespace

// Texts that repeat across documents (a prompt's category id), each made once and shared.
class LibraryStore::RepeatedTexts {
public:
    QString text(const FirestoreReadText& read) {
        // This text already is a QString, and copying it shares its data, so a lookup would gain
        // nothing.
        if (read.utf16) return *read.utf16;
        auto known = m_texts.find(read.utf8);
        if (known == m_texts.end()) known = m_texts.emplace(read.utf8, read.toString()).first;
        return known->second;
    }

private:
    // The keys point into the fetched documents' storage, so those documents must outlive this
    // object. mapped() keeps to that by making one inside each chunk of work.
    std::unordered_map<std::string_view, QString> m_texts; // views into the answer
};

namespace {
// textOf() returns a pointer to its fallback, not a copy, so fallbacks need to be long-lived
// objects such as these; a temporary would dangle.
const QString kNoText;
const QString kUntitledCategory = QStringLiteral("Untitled Category");
const QString kUntitledPrompt = QStringLiteral("Untitled Prompt");
const QString kUntitledSkill = QStringLiteral("Untitled Skill");

// The field's text, else the next field's, else the fallback.
FirestoreReadText textOf(const FirestoreDocument& document, std::initializer_list<QStringView> fields, const QString& fallback) {
    // Earlier names win. A skill with no readable "title" takes its "name", and only when both
    // give nothing does it get the fallback.
    for (const QStringView field : fields)
        if (auto text = FirestoreDocument::readText(document.field(field))) return *text;
    return FirestoreReadText{{}, &fallback};
}

// The mapping of documents to records, written once: each record field and what it is read
// from. A visitor either makes the record (Making) or tells whether the document still reads as
// a record made before (Matching), so that an unchanged document costs no new text.
template <typename Item, typename Visitor>
void readRecord(const FirestoreDocument& document, Visitor& visit) {
    // The id has to be visited first: Matching::id() assigns `same`, while the later visits only
    // narrow it. Visited later, it would wipe out a mismatch already found.
    visit.id(document);
    if constexpr (std::is_same_v<Item, PromptCategory>) {
        visit.text(&PromptCategory::name, textOf(document, {u"name"}, kUntitledCategory));
        visit.optionalText(&PromptCategory::colorHex, FirestoreDocument::readText(document.field(u"color")));
    } else if constexpr (std::is_same_v<Item, PromptItem>) {
        visit.text(&PromptItem::title, textOf(document, {u"title"}, kUntitledPrompt));
        visit.text(&PromptItem::text, textOf(document, {u"text"}, kNoText));
        visit.repeatedText(&PromptItem::categoryID, textOf(document, {u"categoryId"}, kNoText));
    } else {
        visit.text(&SkillItem::title, textOf(document, {u"title", u"name"}, kUntitledSkill));
        visit.text(&SkillItem::text, textOf(document, {u"text", u"content"}, kNoText));
        visit.optionalText(&SkillItem::sourceFilename, FirestoreDocument::readText(document.field(u"sourceFilename")));
    }
    // V is deduced from both the member and the reader's result, so the two types must be
    // identical; changing the type of `order` or `createdAt` means changing its reader too.
    visit.value(&Item::order, FirestoreDocument::readInt(document.field(u"order")));
    visit.value(&Item::createdAt, FirestoreDocument::readDate(document.field(u"createdAt")));
}

template <typename Item, typename Repeated>
struct Making {
    Item item;
    Repeated* repeated;
    void id(const FirestoreDocument& document) { item.id = FirestoreDocument::documentID(document); }
    void text(QString Item::*field, const FirestoreReadText& read) { item.*field = read.toString(); }
    void repeatedText(QString Item::*field, const FirestoreReadText& read) {
        // There is no pool when a single document is mapped, as after a create; the text is then
        // made directly.
        item.*field = repeated ? repeated->text(read) : read.toString();
    }
    void optionalText(std::optional<QString> Item::*field, const std::optional<FirestoreReadText>& read) {
        // When the field is absent the member stays as Item() left it, which is an empty optional.
        if (read) item.*field = read->toString();
    }
    template <typename V>
    void value(V Item::*field, V read) {
        item.*field = std::move(read);
    }
};

template <typename Item>
struct Matching {
    // A reference, so the record must outlive the visitor. Nothing is copied while comparing.
    const Item& item;
    bool same = true;
    // A document without an id gets a new one each time: it never reads as before.
    void id(const FirestoreDocument& document) { same = document.id && document.id->equals(item.id); }
    // Once `same` is false the && skips the comparison, so a document that differs early costs
    // little more.
    void text(QString Item::*field, const FirestoreReadText& read) { same = same && read.equals(item.*field); }
    void repeatedText(QString Item::*field, const FirestoreReadText& read) { text(field, read); }
    void optionalText(std::optional<QString> Item::*field, const std::optional<FirestoreReadText>& read) {
        const std::optional<QString>& known = item.*field;
        // Equal means both present with the same text, or both absent. A field that was added or
        // removed counts as a change.
        same = same && (read ? known && read->equals(*known) : !known);
    }
    template <typename V>
    void value(V Item::*field, const V& read) {
        same = same && item.*field == read;
    }
};

template <typename Item, typename Repeated>
Item made(const FirestoreDocument& document, Repeated* repeated) {
    Making<Item, Repeated> making{Item(), repeated};
    readRecord<Item>(document, making);
    return std::move(making.item);
}

// One hash for an id as a record holds it and as a document reads it.
size_t hashOf(QStringView id) {
    // Both overloads must keep the same start value and multiplier, or an id read from a document
    // would no longer find its record. The multiplication may overflow; unsigned arithmetic simply
    // wraps.
    size_t hash = 14695981039346656037ull;
    for (const QChar unit : id) hash = (hash ^ unit.unicode()) * 1099511628211ull;
    return hash;
}
size_t hashOf(const FirestoreReadText& id) {
    if (id.utf16) return hashOf(QStringView(*id.utf16));
    size_t hash = 14695981039346656037ull;
    for (const char c : id.utf8) {
        // For ASCII a byte equals its UTF-16 unit, so the bytes can be hashed directly. Beyond
        // that they differ: "é" is two bytes in UTF-8 but one unit in UTF-16. The id is then
        // converted and hashed again from the start.
        if (static_cast<unsigned char>(c) >= 0x80) return hashOf(QStringView(id.toString()));
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

// The records of a previous list by id: the one a document still reads as.
template <typename Item>
class PreviousRecords {
public:
    // Keeps a reference to the list, which must stay alive and unchanged meanwhile. After
    // construction the index is only read, so the chunks in mapped() can share one instance.
    explicit PreviousRecords(const QList<Item>& items) : m_items(items) {
        m_byID.reserve(size_t(items.size()));
        for (qsizetype i = 0; i < items.size(); ++i) m_byID.emplace_back(hashOf(items[i].id), i);
        // Sorted by hash and then by place, so that entries with equal hashes lie side by side for
        // the search in unchanged().
        std::sort(m_byID.begin(), m_byID.end());
    }
    const Item* unchanged(const FirestoreDocument& document) const {
        if (m_byID.empty() || !document.id) return nullptr;
        const size_t hash = hashOf(*document.id);
        // Place -1 sorts before every real place, so the search lands on the first entry of the
        // hash. With entries (7,0), (7,3), (9,1), looking for (7,-1) finds (7,0), and the loop
        // then also tries (7,3).
        for (auto it = std::lower_bound(m_byID.begin(), m_byID.end(), std::make_pair(hash, qsizetype(-1)));
             it != m_byID.end() && it->first == hash; ++it) {
            Matching<Item> matching{m_items[it->second]};
            readRecord<Item>(document, matching);
            // The hash only narrows the candidates. Matching compares the id itself and every
            // mapped field, so a collision cannot pass for a match.
            if (matching.same) return &m_items[it->second];
        }
        return nullptr;
    }

private:
    const QList<Item>& m_items;
    std::vector<std::pair<size_t, qsizetype>> m_byID;
};
} // namespace

LibraryStore::LibraryStore(std::shared_ptr<FirestoreDocumentClient> firestore, std::shared_ptr<IDTokenProvider> tokens,
                           QString logicalLibraryAppID, QUrl publicShareBaseURL, std::shared_ptr<Clock> clock,
                           std::shared_ptr<Sleeper> sleeper, QObject* parent, std::shared_ptr<Worker> worker)
    : ObservableObject(parent), m_firestore(std::move(firestore)), m_tokens(std::move(tokens)),
      m_logicalLibraryAppID(std::move(logicalLibraryAppID)), m_publicShareBaseURL(std::move(publicShareBaseURL)),
      m_clock(std::move(clock)), m_sleeper(std::move(sleeper)), m_worker(std::move(worker)) {}

LibraryStore::~LibraryStore() {
    // The running coroutines hold copies of these tokens and only a QPointer to the store, so they
    // may resume after it is gone; they check both before touching it.
    if (m_refresh) m_refresh->cancel();
    if (m_timer) m_timer->cancel();
}

// Mapping.

PromptCategory LibraryStore::makeCategory(const FirestoreDocument& document) {
    return made<PromptCategory, RepeatedTexts>(document, nullptr);
}

PromptItem LibraryStore::makePrompt(const FirestoreDocument& document) {
    return made<PromptItem, RepeatedTexts>(document, nullptr);
}

SkillItem LibraryStore::makeSkill(const FirestoreDocument& document) { return made<SkillItem, RepeatedTexts>(document, nullptr); }

void LibraryStore::sortCategories(QList<PromptCategory>& items) const { m_ordering.sort(items); }
void LibraryStore::sortPrompts(QList<PromptItem>& items) const { m_ordering.sort(items); }
void LibraryStore::sortSkills(QList<SkillItem>& items) const { m_ordering.sort(items); }

QStringList LibraryStore::userCollection(const QString& userID, const QString& collection) const {
    // Five segments: Firestore paths alternate collection and document, so an odd number names a
    // collection.
    return {QStringLiteral("artifacts"), m_logicalLibraryAppID, QStringLiteral("users"), userID, collection};
}

QStringList LibraryStore::shareDocument(const QString& collection, const QString& shareID) const {
    // Six segments, an even number, so this names a single document, as setDocument() requires.
    return {QStringLiteral("artifacts"), m_logicalLibraryAppID, QStringLiteral("public"), QStringLiteral("data"),
            collection, shareID};
}

// Binding and refresh.

void LibraryStore::bind(const QString& userID) {
    // Binding the same user again changes nothing: the lists stay and the timer keeps its rhythm.
    if (m_boundUserID == userID) return;
    unbind();
    m_boundUserID = userID;
    // unbind() has raised the number already; what counts is that it differs from any earlier
    // binding. If the same user signs out and in again while a create is under way, the old number
    // no longer matches and showCreated() ignores the result.
    ++m_binding;
    syncState = SyncState::loading();
    // Needs m_boundUserID, which is why it is set above; refreshNow() returns at once without a
    // user.
    refreshNow();
    m_timer = CancellationToken();
    // Started at once (not deferred) so the first tick is exactly one interval after binding.
    runTimer(QPointer<LibraryStore>(this), m_sleeper, *m_timer);
}

void LibraryStore::unbind() {
    // Cancelling has to come before the reset: reset() only drops this handle, while the coroutine
    // goes on with its own copy of the token.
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
    // At most one refresh is current. The earlier one may still be waiting for an answer, but its
    // token keeps it from publishing.
    if (m_refresh) m_refresh->cancel();
    // Loading is shown only while there is nothing to show. With records listed, a refresh leaves
    // the state alone until it succeeds or fails.
    if (categories->isEmpty() && prompts->isEmpty() && skills->isEmpty()) syncState = SyncState::loading();
    // One token in two hands: m_refresh keeps it for cancelling and the task captures it for
    // checking.
    const CancellationToken cancelled;
    m_refresh = cancelled;
    // The user id is copied now, as the binding may change before the task gets to read it.
    startMainTask(this, [store = QPointer<LibraryStore>(this), userID = *m_boundUserID, cancelled] {
        return runRefresh(store, userID, cancelled);
    });
}

QCoro::Task<> LibraryStore::runTimer(QPointer<LibraryStore> store, std::shared_ptr<Sleeper> sleeper,
                                     CancellationToken cancelled) {
    for (;;) {
        // The sleeper is a parameter of its own, so the coroutine's frame keeps it alive during
        // the sleep even if the store is destroyed meanwhile.
        co_await sleeper->sleep(refreshInterval);
        if (!store || cancelled.isCancelled()) co_return;
        store->refreshNow();
    }
}

QCoro::Task<> LibraryStore::runRefresh(QPointer<LibraryStore> store, QString userID, CancellationToken cancelled) {
    if (!store || cancelled.isCancelled()) co_return;
    // Local copies of the shared pointers keep the provider and the client alive across the waits
    // below, whatever happens to the store.
    const auto tokens = store->m_tokens;
    const auto firestore = store->m_firestore;
    const QStringList categoryPath = store->userCollection(userID, QStringLiteral("categories"));
    const QStringList promptPath = store->userCollection(userID, QStringLiteral("prompts"));
    const QStringList skillPath = store->userCollection(userID, QStringLiteral("skills"));
    QList<FirestoreDocument> categoryDocuments, promptDocuments, skillDocuments;
    std::exception_ptr failure;
    // A replaced refresh stops at its next answer rather than sending the rest of its requests.
    const auto stillWanted = [&] {
        // Thrown inside the try block below, so it ends the remaining fetches and lands in
        // `failure`; the check after the block then returns quietly.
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
        // Only stored here, because the store may be gone by now; it is reported after the check
        // that follows.
        failure = std::current_exception();
    }
    // A refresh that was replaced or unbound, or whose store is gone, leaves no trace.
    if (!store || cancelled.isCancelled()) co_return;
    if (failure) {
        // The lists keep their last loaded content when a refresh fails; only the state changes. A
        // cancellation does not even change that.
        if (!isCancellation(failure)) store->syncState = SyncState::error(describeError(failure));
        co_return;
    }
    // Mapping and sorting run on the worker; the store is touched again only to swap the lists in.
    const std::shared_ptr<Worker> worker = store->m_worker;
    // The lambda owns everything it uses: a copy of the ordering, the current lists and the
    // documents. It never reaches into the store, which may change or disappear while the worker
    // runs.
    auto map = [ordering = store->m_ordering,
                previous = Lists{store->categories.get(), store->prompts.get(), store->skills.get()},
                categories = std::move(categoryDocuments), prompts = std::move(promptDocuments),
                skills = std::move(skillDocuments)]() mutable {
        // Moved into locals so that the answers are freed on the worker too.
        const Lists before = std::move(previous);
        const QList<FirestoreDocument> c = std::move(categories), p = std::move(prompts), s = std::move(skills);
        return mapLoaded(ordering, before, c, p, s);
    };
    QCoro::Task<Lists> mapping = runOnWorker(worker, std::move(map));
    Lists lists = co_await mapping;
    // A refresh replaced or unbound meanwhile leaves no trace, and no list of the user who left.
    if (!store || cancelled.isCancelled()) co_return;
    // Reached only if no other refresh, unbinding or destruction came in between, so the lists
    // belong to the user bound now.
    store->publishLoaded(std::move(lists));
}

// The records of the documents, made on several threads for a large list; a document that still
// reads as a record of `previous` is that record, sharing its texts.
template <typename T>
QList<T> LibraryStore::mapped(const QList<FirestoreDocument>& documents, const QList<T>& previous) {
    const PreviousRecords<T> before(previous);
    QList<T> items(documents.size());
    // data() is called once, before the chunks run, because it may detach the list. The chunks
    // then write through the plain pointer, each to its own range, and need no lock.
    T* out = items.data();
    const FirestoreDocument* in = documents.constData();
    ParallelChunks::run(ParallelChunks::bounds(documents.size(), 256), [&](qsizetype begin, qsizetype end) {
        // One pool per chunk, so threads share no map. A category id used by 200 prompts of one
        // chunk is made once there, and again in another chunk that uses it.
        RepeatedTexts repeated;
        for (qsizetype i = begin; i < end; ++i) {
            // Copying the old record shares its texts through QString's implicit sharing; only new
            // or changed documents pay for new ones.
            if (const T* kept = before.unchanged(in[i])) out[i] = *kept;
            else out[i] = made<T>(in[i], &repeated);
        }
    });
    return items;
}

LibraryStore::Lists LibraryStore::mapLoaded(const LibraryOrdering& ordering, const Lists& previous,
                                            const QList<FirestoreDocument>& categoryDocuments,
                                            const QList<FirestoreDocument>& promptDocuments,
                                            const QList<FirestoreDocument>& skillDocuments) {
    Lists lists{mapped(categoryDocuments, previous.categories), mapped(promptDocuments, previous.prompts),
                mapped(skillDocuments, previous.skills)};
    ordering.sort(lists.categories);
    ordering.sort(lists.prompts);
    ordering.sort(lists.skills);
    // Compared after sorting, since the previous lists are sorted too. In the server's order,
    // unchanged records would often look like a changed list.
    return {keepingList(std::move(lists.categories), previous.categories),
            keepingList(std::move(lists.prompts), previous.prompts), keepingList(std::move(lists.skills), previous.skills)};
}

void LibraryStore::publishLoaded(Lists lists) {
    // All four are published together, with no pause between them.
    categories = std::move(lists.categories);
    prompts = std::move(lists.prompts);
    skills = std::move(lists.skills);
    syncState = SyncState::synced(m_clock->now());
}

// Creating.

QString LibraryStore::newDocumentID() {
    return RandomText::make(QLatin1StringView("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
                            documentIDLength);
}

QCoro::Task<LibraryStore::CreatedDocument> LibraryStore::writeNewDocument(QString collection, FirestoreFields fields,
                                                                          std::optional<QString> documentID) {
    // From here to the first co_await everything needed is copied into locals. The rest reads no
    // member, so it can finish even if the store is destroyed during a wait.
    if (!m_boundUserID) throw FirestoreRESTError::notSignedIn();
    // A caller who means to retry has to pass the same id each time. Without one, each call makes
    // a fresh id, and a retry would leave a second document.
    const QString id = documentID.value_or(newDocumentID());
    // The user and binding of this moment: the path and "createdBy" never change mid-way.
    const QString userID = *m_boundUserID;
    const quint64 binding = m_binding;
    const auto tokens = m_tokens;
    const auto firestore = m_firestore;
    const auto clock = m_clock;
    const QStringList path = userCollection(userID, collection);

    const QString token = co_await tokens->validFirebaseIDToken();
    // Set after the token has arrived, so the time is that of the write and not of the wait.
    // insert_or_assign() also overrides an entry the caller may have supplied.
    fields.insert_or_assign(QStringLiteral("createdAt"), FirestoreFieldValue::timestamp(clock->now()));
    fields.insert_or_assign(QStringLiteral("createdBy"), FirestoreFieldValue::string(userID));
    FirestoreDocument document = co_await firestore->createDocument(path, id, std::move(fields), token);
    // The binding read at the start travels with the document, so that showCreated() can compare
    // it with the one in force at the end.
    co_return CreatedDocument{std::move(document), binding};
}

template <typename T>
void LibraryStore::showCreated(quint64 binding, const T& item, Published<QList<T>>& list) {
    // A user who signed out or was switched meanwhile keeps their lists as they are now.
    if (binding != m_binding) return;
    // Edited as a copy and assigned back once, so the published list goes straight from the old
    // content to the sorted new one.
    QList<T> items = list.get();
    // A refresh may already have listed the new document: keep each id once.
    const auto existing = std::find_if(items.begin(), items.end(), [&](const T& other) { return other.id == item.id; });
    // The created record replaces the listed one in its place; the sort below puts it where its
    // order and title belong.
    if (existing != items.end()) *existing = item;
    else items.append(item);
    m_ordering.sort(items);
    list = std::move(items);
    syncState = SyncState::synced(m_clock->now());
    // Also cancels a refresh under way: its answers may be older than the new document, and
    // publishing them would drop it from the list again.
    refreshNow();
}

QCoro::Task<PromptCategory> LibraryStore::createCategory(QString name, QString colorHex,
                                                         std::optional<QString> documentID) {
    FirestoreFields fields{{QStringLiteral("name"), FirestoreFieldValue::string(name)},
                           {QStringLiteral("color"), FirestoreFieldValue::string(colorHex)}};
    // Taken before the wait, as the store may be destroyed during it. The created record is still
    // returned then; only showing it is skipped.
    QPointer<LibraryStore> self(this);
    const CreatedDocument created =
        co_await writeNewDocument(QStringLiteral("categories"), std::move(fields), std::move(documentID));
    // Built from the stored document rather than from the arguments. If an earlier attempt already
    // created this id, the caller gets what that attempt wrote.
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
    // Goes through the same mapping as a refresh, so the next refresh can recognise the record as
    // unchanged if the document still reads the same.
    PromptItem prompt = makePrompt(created.document);
    if (self) self->showCreated(created.binding, prompt, self->prompts);
    co_return prompt;
}

QCoro::Task<SkillItem> LibraryStore::createSkill(QString title, QString text, std::optional<QString> sourceFilename,
                                                 std::optional<QString> documentID) {
    FirestoreFields fields{{QStringLiteral("title"), FirestoreFieldValue::string(title)},
                           {QStringLiteral("text"), FirestoreFieldValue::string(text)}};
    // An empty file name is left out altogether, so the skill has no sourceFilename rather than an
    // empty one.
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
    // User "u1" sharing "p7" at 2026-01-01T12:00:00.123Z gives "u1_p7_1767268800123". Sharing
    // again at a later millisecond makes a new document and leaves the earlier link's content as
    // it was.
    return userID + QLatin1Char('_') + contentID + QLatin1Char('_') + QString::number(m_clock->now().toMSecsSinceEpoch());
}

QUrl LibraryStore::publicShareURL(const QUrl& base, const QString& queryItemName, const QString& shareID) {
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || base.host().isEmpty())
        throw FirestoreRESTError::invalidURL();
    QString path = base.path(QUrl::FullyEncoded);
    // Trims the slashes at both ends so that the joined path has no doubled ones: "/app//" is cut
    // to "app" and becomes "/app/public", while a bare "/" is cut to nothing and becomes
    // "/public".
    qsizetype start = 0, end = path.size();
    while (start < end && path[start] == QLatin1Char('/')) ++start;
    while (end > start && path[end - 1] == QLatin1Char('/')) --end;
    path = path.mid(start, end - start);
    QUrl url = base;
    // The path was read fully encoded, so it must go back in a mode that keeps its escapes.
    // Decoded mode, the default of setPath(), would encode the "%" of a "%20" once more.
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
    // Copied before the first wait, so the share id, the path and "sharedBy" name the same user
    // even if another one is bound meanwhile.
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
    // The link is returned only after this write has succeeded; a failure throws and the caller
    // gets no link to a missing document.
    co_await firestore->setDocument(path, std::move(fields), token);
    co_return link;
}

QCoro::Task<QUrl> LibraryStore::sharePrompt(PromptItem prompt) {
    FirestoreFields fields{{QStringLiteral("title"), FirestoreFieldValue::string(prompt.title)},
                           {QStringLiteral("text"), FirestoreFieldValue::string(prompt.text)}};
    // Not a coroutine itself: the fields are built at once and the arguments are passed by value
    // into share(), whose frame holds them, so nothing refers to `prompt` once this returns.
    return share(QStringLiteral("promptId"), QStringLiteral("sharedPrompts"), prompt.id, std::move(fields));
}

QCoro::Task<QUrl> LibraryStore::shareSkill(SkillItem skill) {
    // Skills are published beside prompts, under the same query item.
    FirestoreFields fields{{QStringLiteral("title"), FirestoreFieldValue::string(skill.title)},
                           {QStringLiteral("text"), FirestoreFieldValue::string(skill.text)},
                           {QStringLiteral("sourceType"), FirestoreFieldValue::string(QStringLiteral("skill"))}};
    // The same rule as in createSkill(): an empty file name is not written.
    if (skill.sourceFilename && !skill.sourceFilename->isEmpty())
        fields.emplace(QStringLiteral("sourceFilename"), FirestoreFieldValue::string(*skill.sourceFilename));
    return share(QStringLiteral("promptId"), QStringLiteral("sharedPrompts"), skill.id, std::move(fields));
}

QCoro::Task<QUrl> LibraryStore::shareCategory(PromptCategory category) {
    // The category's prompts as the list holds them now.
    QList<FirestoreFieldValue> shared;
    // Read before any waiting, so a refresh during the upload cannot change what is shared. A
    // category without prompts is shared with an empty array.
    for (const PromptItem& prompt : prompts.get()) {
        if (prompt.categoryID != category.id) continue;
        // Only the title and text go into the public copy; the prompt's id, order and dates stay
        // out of it.
        shared.append(FirestoreFieldValue::map({{QStringLiteral("title"), FirestoreFieldValue::string(prompt.title)},
                                                {QStringLiteral("text"), FirestoreFieldValue::string(prompt.text)}}));
    }
    FirestoreFields fields{{QStringLiteral("name"), FirestoreFieldValue::string(category.name)},
                           {QStringLiteral("prompts"), FirestoreFieldValue::array(std::move(shared))}};
    // The prompts travel nested in the category's single document, so one write publishes all of
    // them or none.
    return share(QStringLiteral("categoryId"), QStringLiteral("sharedCategories"), category.id, std::move(fields));
}
