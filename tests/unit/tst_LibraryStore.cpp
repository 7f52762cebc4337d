/*
 * Checks LibraryStore without a network or real waiting. FakeFirestoreClient holds the
 * collections, takes failures and latencies, and records requests; it shares one VirtualTime with
 * the store, which tests move with advance(). init() builds the fakes, the store and the
 * subscriptions that log published values in m_events, and cleanup() takes them down. A typical
 * test calls loadInitialLibrary(), which binds a user and then clears both logs, so later counts
 * start from zero. Even advance(0ms) matters, since it runs work that is already due, such as a
 * refresh queued by bind().
 */
#include "Services/Library/FirestoreRESTError.h"
#include "Services/Library/LibraryStore.h"
#include "Utilities/MessageError.h"
#include "support/FakeFirestoreClient.h"
#include "support/FakeIDTokenProvider.h"
#include "support/TaskOutcome.h"
#include "Utilities/TransportError.h"
#include "Utilities/VirtualTime.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace std::chrono_literals;

// The store in virtual time against a fake Firestore: binding, the 45-second refresh, failures,
// creates and shares.
class tst_LibraryStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls init() and cleanup() around each test function and each data row, so no state
    // carries over.
    void init();
    void cleanup();
    void bindLoadsAllThreeListsInOrder();
    void bindingTheSameUserAgainDoesNothing();
    void rebindEmptiesFirstAndDropsTheOldRefresh();
    void unbindDuringARequestLeavesNoTrace();
    void refreshesEvery45Seconds();
    void tickDuringASlowRefreshReplacesItWithoutLoading();
    void failedListKeepsTheOldLists_data();
    void failedListKeepsTheOldLists();
    void createPutsTheServersRecordInPlaceAndReloads();
    void createCategoryAndSkillWriteTheirFields();
    void createOrShareWhileSignedOutSendsNothing();
    void createForAUserWhoLeftChangesNothing();
    void createAlreadyListedByARefreshKeepsOneEntry();
    void failedCreateChangesNothing();
    void eachCreateChoosesItsOwnDocumentID();
    void retryWithTheDraftsIDAfterALostAnswerKeepsOneDocument();
    void sharesWriteTheirDocumentsAndLinks();
    void shareCategoryTakesItsPromptsInListOrder();
    void invalidShareBaseWritesNothing();

private:
    std::unique_ptr<LibraryStore> makeStore(QUrl base = QUrl(QStringLiteral("https://kestavine.app")));
    QStringList events() const { return m_events; }
    void loadInitialLibrary();

    // Members are destroyed in reverse order: the subscriptions, the event list they write to, the
    // store, and last the fakes it uses.
    std::shared_ptr<VirtualTime> m_time;
    std::shared_ptr<FakeFirestoreClient> m_firestore;
    std::shared_ptr<FakeIDTokenProvider> m_tokens;
    std::unique_ptr<LibraryStore> m_store;
    QStringList m_events;
    std::vector<Subscription> m_subscriptions;
};

namespace {
// Builds a document in Firestore's REST form, where each value sits in an object keyed by its
// type. The id is the last part of the name, so x/prompts/p1 gives p1. Without an order the field
// is left out altogether, so tests can see what the store makes of a missing one.
FirestoreDocument prompt(const QString& id, const QString& title, const QString& category = QStringLiteral("c1"),
                         std::optional<int> order = std::nullopt) {
    QJsonObject fields{{QStringLiteral("title"), QJsonObject{{QStringLiteral("stringValue"), title}}},
                       {QStringLiteral("text"), QJsonObject{{QStringLiteral("stringValue"), title + QStringLiteral(" text")}}},
                       {QStringLiteral("categoryId"), QJsonObject{{QStringLiteral("stringValue"), category}}}};
    // Firestore's JSON carries integers as strings, so -1 goes in as "-1".
    if (order) fields.insert(QStringLiteral("order"), QJsonObject{{QStringLiteral("integerValue"), QString::number(*order)}});
    return FakeFirestoreClient::document({{QStringLiteral("name"), QStringLiteral("x/prompts/") + id}, {QStringLiteral("fields"), fields}});
}

// Keeps the order of the list, so comparing the result checks sorting as well as content.
template <typename T>
QStringList ids(const QList<T>& items) {
    QStringList out;
    for (const auto& item : items) out << item.id;
    return out;
}

QString stateName(const SyncState& s) {
    // Without a default case the compiler can warn about a kind that is added later; the return
    // after the switch covers a value outside the enum.
    switch (s.kind()) {
    case SyncState::Kind::idle: return QStringLiteral("idle");
    case SyncState::Kind::loading: return QStringLiteral("loading");
    case SyncState::Kind::synced: return QStringLiteral("synced");
    case SyncState::Kind::error: return QStringLiteral("error:") + s.errorMessage();
    }
    return {};
}

// Flattens a typed value into one string. A missing field reads as an empty object and gives
// "<absent>", which keeps it apart from an explicit null. Timestamps get the prefix ts:, so a date
// sent as a plain string does not pass for one.
QString field(const FakeFirestoreClient::Call& call, const QString& name) {
    const QJsonObject value = call.fields.value(name).toObject();
    if (value.contains(QStringLiteral("stringValue"))) return value.value(QStringLiteral("stringValue")).toString();
    if (value.contains(QStringLiteral("timestampValue"))) return QStringLiteral("ts:") + value.value(QStringLiteral("timestampValue")).toString();
    if (value.contains(QStringLiteral("nullValue"))) return QStringLiteral("null");
    return value.isEmpty() ? QStringLiteral("<absent>") : QStringLiteral("<other>");
}
} // namespace

void tst_LibraryStore::init() {
    m_time = std::make_shared<VirtualTime>();
    m_firestore = std::make_shared<FakeFirestoreClient>(m_time);
    m_tokens = std::make_shared<FakeIDTokenProvider>();
    m_store = makeStore();
    m_events.clear();
    m_subscriptions.clear();
    m_subscriptions.push_back(m_store->categories.subscribe([this](const auto& v) { m_events << QStringLiteral("categories:%1").arg(v.size()); }));
    m_subscriptions.push_back(m_store->prompts.subscribe([this](const auto& v) { m_events << QStringLiteral("prompts:%1").arg(v.size()); }));
    m_subscriptions.push_back(m_store->skills.subscribe([this](const auto& v) { m_events << QStringLiteral("skills:%1").arg(v.size()); }));
    m_subscriptions.push_back(m_store->syncState.subscribe([this](const SyncState& s) { m_events << stateName(s); }));
    // Drops whatever was logged while subscribing, so the log starts empty.
    m_events.clear();
}

void tst_LibraryStore::cleanup() {
    // Subscriptions go first, so nothing the store might publish on its way out reaches the log.
    m_subscriptions.clear();
    m_store.reset();
    // Let every waiting request and tick run out while the fakes still exist.
    m_time->advance(24h);
}

std::unique_ptr<LibraryStore> tst_LibraryStore::makeStore(QUrl base) {
    // One VirtualTime fills both time arguments, so timestamps and timers move together.
    return std::make_unique<LibraryStore>(m_firestore, m_tokens, QStringLiteral("app"), base, m_time, m_time);
}

void tst_LibraryStore::loadInitialLibrary() {
    // Categories and prompts go in unsorted, and their case matters: by plain character codes
    // "Writing" would come before "coding" and "Charlie" before "alpha", as capitals have the
    // lower codes. The store has to ignore case to arrive at c1, c2 and p1, p3.
    m_firestore->collections[QStringLiteral("categories")] = {
        FakeFirestoreClient::stringDocument(QStringLiteral("c2"), {{QStringLiteral("name"), QStringLiteral("Writing")}}),
        FakeFirestoreClient::stringDocument(QStringLiteral("c1"), {{QStringLiteral("name"), QStringLiteral("coding")}})};
    m_firestore->collections[QStringLiteral("prompts")] = {prompt(QStringLiteral("p3"), QStringLiteral("Charlie")),
                                                         prompt(QStringLiteral("p1"), QStringLiteral("alpha"))};
    m_firestore->collections[QStringLiteral("skills")] = {
        FakeFirestoreClient::stringDocument(QStringLiteral("s1"), {{QStringLiteral("title"), QStringLiteral("Review")}})};
    m_store->bind(QStringLiteral("u1"));
    // Latency is zero, so the whole first refresh ends without moving the clock, and the next tick
    // is still 45 s away.
    m_time->advance(0ms);
    QVERIFY(m_store->syncState->isSynced());
    m_events.clear();
    m_firestore->calls.clear();
}

void tst_LibraryStore::bindLoadsAllThreeListsInOrder() {
    loadInitialLibrary();
    QCOMPARE(ids(m_store->categories.get()), (QStringList{"c1", "c2"}));
    QCOMPARE(ids(m_store->prompts.get()), (QStringList{"p1", "p3"}));
    QCOMPARE(ids(m_store->skills.get()), (QStringList{"s1"}));
    QCOMPARE(m_store->syncState->syncedAt(), m_time->now());

    // A fresh store shows the whole sequence and the three paths, one after another.
    cleanup();
    init();
    m_firestore->collections[QStringLiteral("prompts")] = {prompt(QStringLiteral("p1"), QStringLiteral("a"))};
    m_store->bind(QStringLiteral("u1"));
    // All six events are published before bind() returns: the emptied lists, idle, and loading
    // twice.
    QCOMPARE(events(), (QStringList{"categories:0", "prompts:0", "skills:0", "idle", "loading", "loading"}));
    QCOMPARE(m_firestore->calls.size(), 0); // the refresh runs after bind() returns
    m_time->advance(0ms);
    QCOMPARE(m_firestore->calls.size(), 3);
    // The user id is at index 3, where later tests look to tell whose request a call was.
    QCOMPARE(m_firestore->calls[0].segments, (QStringList{"artifacts", "app", "users", "u1", "categories"}));
    QCOMPARE(m_firestore->calls[1].segments.last(), QStringLiteral("prompts"));
    QCOMPARE(m_firestore->calls[2].segments.last(), QStringLiteral("skills"));
    QCOMPARE(m_firestore->calls[2].token, QStringLiteral("test-token"));
    // One token serves all three requests of a refresh.
    QCOMPARE(m_tokens->calls, 1);
    // Skips the six events of bind(). The lists come before synced, so a listener that sees synced
    // can already read the new lists.
    QCOMPARE(events().mid(6), (QStringList{"categories:0", "prompts:1", "skills:0", "synced"}));
}

void tst_LibraryStore::bindingTheSameUserAgainDoesNothing() {
    loadInitialLibrary();
    m_time->advance(20s);
    // If this bind restarted the timer, the tick would move to 65 s and the count at 45 s below
    // would stay 0.
    m_store->bind(QStringLiteral("u1"));
    m_time->advance(0ms);
    QVERIFY(events().isEmpty());
    QCOMPARE(m_firestore->calls.size(), 0);
    m_time->advance(25s); // the first tick keeps its rhythm: 45 s after the first bind
    QCOMPARE(m_firestore->calls.size(), 3);
}

void tst_LibraryStore::rebindEmptiesFirstAndDropsTheOldRefresh() {
    loadInitialLibrary();
    // Requests run one after another, so a refresh now takes 30 s. u2 binds at 1 s and is synced
    // at 31 s; the check at 41 s comes before u2's first tick at 46 s, which is why one synced is
    // the full count.
    m_firestore->latency = 10s;
    m_store->refreshNow();
    m_time->advance(1s); // u1's categories request is in flight
    m_store->bind(QStringLiteral("u2"));
    QCOMPARE(events(), (QStringList{"categories:0", "prompts:0", "skills:0", "idle", "loading", "loading"}));
    m_time->advance(40s);
    // u1's refresh ended without effect; u2's one loaded once.
    QCOMPARE(events().count(QStringLiteral("synced")), 1);
    QStringList users;
    for (const auto& call : m_firestore->calls) users << call.segments.value(3);
    // u1's answer arrives at 10 s, when u2 is already bound, and no prompts request for u1 follows
    // it.
    QCOMPARE(users, (QStringList{"u1", "u2", "u2", "u2"}));
}

void tst_LibraryStore::unbindDuringARequestLeavesNoTrace() {
    loadInitialLibrary();
    m_firestore->latency = 10s;
    // The tick falls at 45 s and its first answer is due at 55 s, so one call is on record at 46
    // s.
    m_time->advance(46s); // the tick's refresh waits for its first answer
    QCOMPARE(m_firestore->calls.size(), 1);
    m_store->unbind();
    QCOMPARE(events(), (QStringList{"categories:0", "prompts:0", "skills:0", "idle"}));
    // Long enough for six more ticks if the timer were alive, and for the answer still under way
    // to arrive and be dropped.
    m_time->advance(300s);
    QCOMPARE(events().size(), 4);
    QCOMPARE(m_firestore->calls.size(), 1); // no timer, no further requests
    QVERIFY(m_store->prompts->isEmpty());
}

void tst_LibraryStore::refreshesEvery45Seconds() {
    loadInitialLibrary();
    m_firestore->collections[QStringLiteral("prompts")] = {prompt(QStringLiteral("p9"), QStringLiteral("New"))};
    // Stopping one millisecond short and then stepping onto the interval pins the tick to exactly
    // 45 s.
    m_time->advance(44'999ms);
    QCOMPARE(m_firestore->calls.size(), 0);
    m_time->advance(1ms);
    QCOMPARE(m_firestore->calls.size(), 3);
    // The list is replaced whole: deleted documents go, new ones come.
    QCOMPARE(ids(m_store->prompts.get()), (QStringList{"p9"}));
    QCOMPARE(m_store->syncState->syncedAt(), m_time->now());
    // Unlike the first load, a tick on a synced store stays silent until it has a result.
    QVERIFY(!events().contains(QStringLiteral("loading")));
    // Two more ticks of three requests each: 3 + 6 = 9.
    m_time->advance(90s);
    QCOMPARE(m_firestore->calls.size(), 9);
}

void tst_LibraryStore::tickDuringASlowRefreshReplacesItWithoutLoading() {
    loadInitialLibrary();
    const QDateTime firstSync = m_store->syncState->syncedAt();
    m_firestore->latency = 20s; // a refresh now takes 60 s, longer than the interval
    m_firestore->collections[QStringLiteral("prompts")] = {prompt(QStringLiteral("p9"), QStringLiteral("New"))};
    // Refreshes start at 45, 90 and 135 s, and their answers would come 20, 40 and 60 s later. The
    // next tick arrives after 45 s, while the third request waits; the two lists fetched by then
    // are dropped, because nothing is published before all three are in.
    m_time->advance(180s - 1ms);
    // Every refresh was replaced by the next tick before it ended; nothing changed meanwhile.
    QVERIFY(events().isEmpty());
    QCOMPARE(m_store->syncState->syncedAt(), firstSync);
    QCOMPARE(ids(m_store->prompts.get()), (QStringList{"p1", "p3"}));
    m_firestore->latency = 0ms;
    // The tick at 180 s takes over from the last slow refresh and, with no latency, finishes in
    // the same instant.
    m_time->advance(1ms);
    QCOMPARE(ids(m_store->prompts.get()), (QStringList{"p9"}));
    QCOMPARE(m_store->syncState->syncedAt(), m_time->now());
}

void tst_LibraryStore::failedListKeepsTheOldLists_data() {
    // The rows fail at each stage of a refresh, the token and then the first, second and third
    // list, so failures after a partial fetch are covered too.
    QTest::addColumn<QString>("failing");   // collection, or "token"
    QTest::addColumn<QString>("message");
    QTest::newRow("categories") << "categories" << "Firestore returned HTTP 503.";
    QTest::newRow("prompts after categories") << "prompts" << "Missing or insufficient permissions.";
    QTest::newRow("skills last") << "skills" << "Kestavine couldn't decode the Firestore response.";
    QTest::newRow("token") << "token" << "Your Kestavine session expired. Please sign in again.";
}

void tst_LibraryStore::failedListKeepsTheOldLists() {
    QFETCH(QString, failing);
    QFETCH(QString, message);
    loadInitialLibrary();
    // make_tuple stores copies, so later changes in the store do not reach them.
    const auto before = std::make_tuple(m_store->categories.get(), m_store->prompts.get(), m_store->skills.get());
    // Emptied so that publishing lists one by one would show: in the skills row both of these have
    // already been fetched, empty, when the last request fails.
    m_firestore->collections[QStringLiteral("categories")] = {};
    m_firestore->collections[QStringLiteral("prompts")] = {};
    const auto error = failing == u"skills" ? std::make_exception_ptr(FirestoreRESTError::invalidPayload())
                                            : std::make_exception_ptr(FirestoreRESTError::apiError(message));
    if (failing == u"token") m_tokens->failure = std::make_exception_ptr(MessageError(message));
    else m_firestore->listFailures[failing] = error;
    m_time->advance(45s);
    QCOMPARE(events(), (QStringList{QStringLiteral("error:") + message}));
    QVERIFY(std::make_tuple(m_store->categories.get(), m_store->prompts.get(), m_store->skills.get()) == before);
    // The timer goes on and the next good refresh recovers.
    m_tokens->failure = nullptr;
    m_firestore->listFailures.clear();
    m_time->advance(45s);
    QVERIFY(m_store->syncState->isSynced());
    QVERIFY(m_store->prompts->isEmpty());
}

void tst_LibraryStore::createPutsTheServersRecordInPlaceAndReloads() {
    loadInitialLibrary();
    // Sets the create apart from the first sync, so the times compared below cannot stem from
    // bind().
    m_time->advance(5s);
    // No category "nowhere" exists; the store sends the id as given and does not check it against
    // its list. With zero latency the create ends within launch(), without an advance.
    auto created = launch(m_store->createPrompt(QStringLiteral("bravo"), QStringLiteral("{{x}} text"), QStringLiteral("nowhere")));
    QVERIFY(created->done);
    QVERIFY(!created->error);
    const QString id = created->value->id;
    QCOMPARE(created->value->categoryID, QStringLiteral("nowhere"));
    // No order is written, as the key list below shows, and a missing one reads as 0.
    QCOMPARE(created->value->order, 0);
    QCOMPARE(created->value->createdAt, std::optional<QDateTime>(m_time->now()));
    // bravo sorts between alpha and Charlie, so the record goes to its sorted place and not to the
    // end.
    QCOMPARE(ids(m_store->prompts.get()), (QStringList{"p1", id, "p3"}));
    QCOMPARE(m_store->syncState.get(), SyncState::synced(m_time->now()));

    // A reference into the call list may dangle once a call is added, so it is read before the
    // reload is let run.
    const auto& call = m_firestore->calls.first();
    QCOMPARE(call.method, QStringLiteral("create"));
    QCOMPARE(call.documentID, id);
    QCOMPARE(call.token, QStringLiteral("test-token"));
    QCOMPARE(call.segments, (QStringList{"artifacts", "app", "users", "u1", "prompts"}));
    QCOMPARE(call.fields.keys(), (QStringList{"categoryId", "createdAt", "createdBy", "text", "title"}));
    QCOMPARE(field(call, QStringLiteral("title")), QStringLiteral("bravo"));
    QCOMPARE(field(call, QStringLiteral("createdBy")), QStringLiteral("u1"));
    QCOMPARE(field(call, QStringLiteral("createdAt")), QStringLiteral("ts:2026-01-01T12:00:05.000Z"));

    // The reload follows and keeps the new prompt where the create put it.
    m_time->advance(0ms);
    QCOMPARE(m_firestore->callCount(QStringLiteral("list")), 3);
    QCOMPARE(ids(m_store->prompts.get()), (QStringList{"p1", id, "p3"}));
}

void tst_LibraryStore::createCategoryAndSkillWriteTheirFields() {
    loadInitialLibrary();
    auto category = launch(m_store->createCategory(QStringLiteral("Art"), QString()));
    QVERIFY(category->value);
    // An empty colour is a value: it is written and comes back as an empty string, whereas an
    // empty source filename below is left out.
    QCOMPARE(category->value->colorHex, std::optional<QString>(QString()));
    QCOMPARE(m_firestore->calls.last().fields.keys(), (QStringList{"color", "createdAt", "createdBy", "name"}));
    QCOMPARE(ids(m_store->categories.get()), (QStringList{category->value->id, "c1", "c2"}));

    // Pairs of filename given and field written. Empty counts as none, but a single space is kept,
    // so nothing is trimmed.
    for (const auto& [source, written] : std::vector<std::pair<std::optional<QString>, QString>>{
             {std::nullopt, "<absent>"}, {QString(""), "<absent>"}, {QString(" "), " "}, {QString("notes.md"), "notes.md"}}) {
        auto skill = launch(m_store->createSkill(QStringLiteral("S"), QStringLiteral("body"), source));
        QVERIFY(skill->value);
        // The loop does not advance time, so no reload gets in between and the last call is the
        // create.
        const auto& call = m_firestore->calls.last();
        QCOMPARE(call.segments.last(), QStringLiteral("skills"));
        QCOMPARE(field(call, QStringLiteral("sourceFilename")), written);
        QCOMPARE(skill->value->sourceFilename.has_value(), written != u"<absent>");
    }
}

void tst_LibraryStore::createOrShareWhileSignedOutSendsNothing() {
    // init() binds no user. The refusal comes before any other step: the counts at the end show
    // that not even a token was asked for.
    auto prompt = launch(m_store->createPrompt(QStringLiteral("t"), QStringLiteral("x"), QStringLiteral("c")));
    auto category = launch(m_store->createCategory(QStringLiteral("n"), QStringLiteral("#000000")));
    auto skill = launch(m_store->createSkill(QStringLiteral("t"), QStringLiteral("x"), std::nullopt));
    auto share = launch(m_store->sharePrompt(PromptItem{}));
    auto shareCategory = launch(m_store->shareCategory(PromptCategory{}));
    for (const std::exception_ptr& error : {prompt->error, category->error, skill->error, share->error, shareCategory->error})
        QCOMPARE(describeError(error), QStringLiteral("Sign in before creating or sharing prompts, skills, or categories."));
    QCOMPARE(m_firestore->calls.size(), 0);
    QCOMPARE(m_tokens->calls, 0);
    QVERIFY(events().isEmpty());
}

void tst_LibraryStore::createForAUserWhoLeftChangesNothing() {
    loadInitialLibrary();
    // u1's create is answered at 10 s. u2 binds at 1 s, so its first list answer is due at 11 s
    // and that one request is all there is at 10 s. When the create's answer arrives, the user who
    // asked is no longer the one bound.
    m_firestore->latency = 10s;
    auto created = launch(m_store->createPrompt(QStringLiteral("late"), QStringLiteral("x"), QStringLiteral("c1")));
    m_time->advance(1s);
    m_store->bind(QStringLiteral("u2"));
    m_events.clear();
    m_time->advance(9s); // the create's answer arrives while u2's first refresh still runs
    QVERIFY(created->done);
    // The caller still gets the record, because the document was stored for u1; it just must not
    // enter u2's lists.
    QVERIFY(created->value);
    QCOMPARE(m_firestore->calls.first().segments.value(3), QStringLiteral("u1"));
    QVERIFY(events().isEmpty()); // no list grew, no synced state, no extra refresh
    QVERIFY(m_store->prompts->isEmpty());
    QCOMPARE(m_firestore->callCount(QStringLiteral("list")), 1);
}

void tst_LibraryStore::createAlreadyListedByARefreshKeepsOneEntry() {
    loadInitialLibrary();
    m_firestore->createLatency = 10s; // stored at once, answered late
    auto created = launch(m_store->createPrompt(QStringLiteral("bravo"), QStringLiteral("x"), QStringLiteral("c1")));
    // Lists have no latency, so this refresh finds the stored document before the create is
    // answered at 10 s. The late answer must then match the existing entry by id instead of adding
    // a second one.
    m_store->refreshNow();
    m_time->advance(1s);
    const QString id = m_firestore->calls.first().documentID;
    QCOMPARE(ids(m_store->prompts.get()), (QStringList{"p1", id, "p3"}));
    m_time->advance(10s);
    QVERIFY(created->value);
    QCOMPARE(ids(m_store->prompts.get()), (QStringList{"p1", id, "p3"}));
}

void tst_LibraryStore::failedCreateChangesNothing() {
    loadInitialLibrary();
    m_firestore->writeFailure = std::make_exception_ptr(FirestoreRESTError::apiError(QStringLiteral("denied")));
    auto created = launch(m_store->createPrompt(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("c1")));
    QCOMPARE(describeError(created->error), QStringLiteral("denied"));
    m_time->advance(1s);
    // Nothing is inserted ahead of the answer, so a failure has nothing to take back, and it
    // starts no reload.
    QVERIFY(events().isEmpty());
    QCOMPARE(m_firestore->callCount(QStringLiteral("list")), 0);
}

void tst_LibraryStore::eachCreateChoosesItsOwnDocumentID() {
    loadInitialLibrary();
    // Two creates with the same content at the same virtual time: an id derived from either would
    // repeat.
    launch(m_store->createPrompt(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("c1")));
    launch(m_store->createPrompt(QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("c1")));
    launch(m_store->createCategory(QStringLiteral("n"), QString()));
    launch(m_store->createSkill(QStringLiteral("s"), QStringLiteral("x"), std::nullopt));
    // The fourth argument is an id chosen by the caller, and it is used as given.
    launch(m_store->createPrompt(QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("c1"), QStringLiteral("draft-7")));
    QStringList chosen;
    for (const auto& call : m_firestore->calls)
        if (call.method == u"create") chosen.append(call.documentID);
    QCOMPARE(chosen.size(), 5);
    QCOMPARE(chosen.last(), QStringLiteral("draft-7"));
    chosen.removeLast();
    // The server's own id form, and never twice: the same text saved twice is two prompts.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9]{20}$"));
    for (const QString& id : chosen) QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
    QCOMPARE(QSet<QString>(chosen.begin(), chosen.end()).size(), 4);
    // Two loaded prompts and three created ones; the category and the skill go to lists of their
    // own.
    QCOMPARE(m_store->prompts->size(), 5);
}

void tst_LibraryStore::retryWithTheDraftsIDAfterALostAnswerKeepsOneDocument() {
    loadInitialLibrary();
    // Chosen before the first attempt, so that both attempts name the same document.
    const QString draft = LibraryStore::newDocumentID();
    // The server stores the prompt, but its answer never arrives.
    m_firestore->answerLost = std::make_exception_ptr(TransportError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out.")));
    auto first = launch(m_store->createPrompt(QStringLiteral("bravo"), QStringLiteral("first"), QStringLiteral("c1"), draft));
    QCOMPARE(describeError(first->error), QStringLiteral("The request timed out."));
    // The server holds the document by now, but the store saw only an error and keeps its old
    // list.
    QCOMPARE(ids(m_store->prompts.get()), (QStringList{"p1", "p3"}));

    m_firestore->answerLost = nullptr;
    // Stays well below the 45 s tick, so no refresh brings the prompt in before the retry does.
    m_time->advance(2s);
    // The document already exists, and the retry must still end with a record and not an error. A
    // new id would have left four documents instead of three.
    auto retry = launch(m_store->createPrompt(QStringLiteral("bravo"), QStringLiteral("first"), QStringLiteral("c1"), draft));
    QVERIFY(retry->value);
    QCOMPARE(retry->value->id, draft);
    QCOMPARE(m_firestore->collections.value(QStringLiteral("prompts")).size(), 3);
    QCOMPARE(ids(m_store->prompts.get()), (QStringList{"p1", draft, "p3"}));
    m_time->advance(0ms); // the reload lists the one document
    QCOMPARE(ids(m_store->prompts.get()), (QStringList{"p1", draft, "p3"}));
}

void tst_LibraryStore::sharesWriteTheirDocumentsAndLinks() {
    loadInitialLibrary();
    PromptItem p = m_store->prompts->first();
    // The changed text goes out, so a share uses the item it is given and not the one in the list,
    // and placeholders stay unfilled.
    p.text = QStringLiteral("Hi {{name}}");
    auto first = launch(m_store->sharePrompt(p));
    // Share ids join user, item and time in milliseconds with underscores. One millisecond turns
    // the ending 000 into 001; without it both shares would name the same document.
    m_time->advance(1ms);
    auto second = launch(m_store->sharePrompt(p));
    QCOMPARE(first->value->toString(), QStringLiteral("https://kestavine.app/public?promptId=u1_p1_1767268800000"));
    QCOMPARE(second->value->toString(), QStringLiteral("https://kestavine.app/public?promptId=u1_p1_1767268800001"));
    const auto& call = m_firestore->calls[0];
    QCOMPARE(call.method, QStringLiteral("set"));
    QCOMPARE(call.segments, (QStringList{"artifacts", "app", "public", "data", "sharedPrompts", "u1_p1_1767268800000"}));
    QCOMPARE(call.fields.keys(), (QStringList{"orgId", "sharedAt", "sharedBy", "text", "title"}));
    QCOMPARE(field(call, QStringLiteral("text")), QStringLiteral("Hi {{name}}"));
    // Written as an explicit null and not left out.
    QCOMPARE(field(call, QStringLiteral("orgId")), QStringLiteral("null"));

    SkillItem skill = m_store->skills->first();
    // Skills use the same collection and link parameter as prompts; the extra sourceType field
    // tells them apart.
    auto sharedSkill = launch(m_store->shareSkill(skill));
    QVERIFY(sharedSkill->value->toString().contains(QStringLiteral("?promptId=u1_s1_")));
    QCOMPARE(m_firestore->calls.last().segments.value(4), QStringLiteral("sharedPrompts"));
    QCOMPARE(m_firestore->calls.last().fields.keys(), (QStringList{"orgId", "sharedAt", "sharedBy", "sourceType", "text", "title"}));
    QCOMPARE(field(m_firestore->calls.last(), QStringLiteral("sourceType")), QStringLiteral("skill"));
    // s1 has no filename, which is why the key list above lacks the field.
    skill.sourceFilename = QStringLiteral("a.md");
    launch(m_store->shareSkill(skill));
    QCOMPARE(field(m_firestore->calls.last(), QStringLiteral("sourceFilename")), QStringLiteral("a.md"));
    QVERIFY(events().isEmpty()); // shares leave the lists and the sync state alone
}

void tst_LibraryStore::shareCategoryTakesItsPromptsInListOrder() {
    // p3 belongs to c2 and drops out. p4 has order -1 and comes before p1 and p2, whose missing
    // order counts as 0; by title alone Alpha would lead. The other two follow by title, which
    // gives first, Alpha, zeta.
    m_firestore->collections[QStringLiteral("prompts")] = {
        prompt(QStringLiteral("p1"), QStringLiteral("zeta"), QStringLiteral("c1")),
        prompt(QStringLiteral("p2"), QStringLiteral("Alpha"), QStringLiteral("c1")),
        prompt(QStringLiteral("p3"), QStringLiteral("Alpha"), QStringLiteral("c2")),
        prompt(QStringLiteral("p4"), QStringLiteral("first"), QStringLiteral("c1"), -1)};
    m_store->bind(QStringLiteral("u1"));
    m_time->advance(0ms);
    PromptCategory category;
    category.id = QStringLiteral("c1");
    category.name = QStringLiteral("Coding");
    auto link = launch(m_store->shareCategory(category));
    QCOMPARE(link->value->toString(), QStringLiteral("https://kestavine.app/public?categoryId=u1_c1_1767268800000"));
    const auto& call = m_firestore->calls.last();
    QCOMPARE(call.segments.value(4), QStringLiteral("sharedCategories"));
    QCOMPARE(call.fields.keys(), (QStringList{"name", "orgId", "prompts", "sharedAt", "sharedBy"}));
    QStringList titles;
    // Indexing a missing key yields an undefined value and in the end an empty array, so a wrong
    // shape shows up as missing titles below and not as a crash.
    for (const auto& v : call.fields[QStringLiteral("prompts")][QStringLiteral("arrayValue")][QStringLiteral("values")].toArray()) {
        const QJsonObject fields = v[QStringLiteral("mapValue")][QStringLiteral("fields")].toObject();
        QCOMPARE(fields.keys(), (QStringList{"text", "title"}));
        titles << fields[QStringLiteral("title")][QStringLiteral("stringValue")].toString();
    }
    QCOMPARE(titles, (QStringList{"first", "Alpha", "zeta"}));

    // No prompt has this category, and the field is still written, as an array with an empty
    // values list.
    category.id = QStringLiteral("empty");
    launch(m_store->shareCategory(category));
    QCOMPARE(m_firestore->calls.last().fields[QStringLiteral("prompts")].toObject(),
             (QJsonObject{{QStringLiteral("arrayValue"), QJsonObject{{QStringLiteral("values"), QJsonArray()}}}}));
}

void tst_LibraryStore::invalidShareBaseWritesNothing() {
    // Takes down the store that init() made with a valid base. Its replacement has no
    // subscriptions, so this test looks at the calls alone.
    cleanup();
    // Without a scheme QUrl reads the text as a relative path with no host, which cannot become a
    // link that works elsewhere.
    m_store = makeStore(QUrl(QStringLiteral("kestavine.app/share")));
    m_store->bind(QStringLiteral("u1"));
    m_time->advance(0ms);
    // Drops the list requests made by the bind, so a call counted below could only come from the
    // share.
    m_firestore->calls.clear();
    // The bad link has to be noticed before the write, or a shared document would be left behind
    // that no link leads to.
    auto link = launch(m_store->sharePrompt(PromptItem{}));
    QCOMPARE(describeError(link->error), QStringLiteral("Kestavine couldn't build the Firestore request URL."));
    QCOMPARE(m_firestore->calls.size(), 0);
}

QTEST_GUILESS_MAIN(tst_LibraryStore)
#include "tst_LibraryStore.moc"
