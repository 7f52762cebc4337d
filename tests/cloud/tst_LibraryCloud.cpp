/*
 * Checks the library store from both sides: documents are seeded straight into the emulator and
 * read through the store, or created and shared through the store and read back over REST. Two
 * accounts are made once, while the database is emptied before each test, so the tests do not
 * depend on each other's data. A test gets its store from storeFor(), which binds it to a user and
 * thereby starts loading; the test then has to wait on syncState before it uses the lists. The
 * last test puts a proxy between store and emulator to lose the answer to a create.
 */
#include "Services/Library/FirestoreRESTClient.h"
#include "Services/Library/LibraryStore.h"
#include "support/EmulatorREST.h"
#include "support/FakeIDTokenProvider.h"
#include "support/InterruptingProxy.h"
#include "support/TaskOutcome.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QTest>

// The store and its Firestore client against the Firestore emulator (with the project's rules),
// signed in through the Authentication emulator.
class tst_LibraryCloud : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void thousandPromptsLoadWholeAcrossPages();
    void eachKindIsCreatedAndReadBackInOrder();
    void eachKindIsSharedAndItsDocumentReadBack();
    void anotherUsersLibraryIsRefused();
    void aCreateWhoseAnswerIsLostMakesOneDocument_data();
    void aCreateWhoseAnswerIsLostMakesOneDocument();

private:
    // An empty boundUID stands for the user's own library and an empty firestore URL for the
    // emulator itself. Passing another user's ID makes the store ask for that library with this
    // user's token.
    std::unique_ptr<LibraryStore> storeFor(const EmulatorREST::User& user, const QString& boundUID = {},
                                           const QUrl& firestore = {}, std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Valid for the whole run, since init() clears Firestore but leaves the accounts alone.
    EmulatorREST::User m_alice, m_bob;
};

namespace {
QJsonObject str(const QString& s) { return {{QStringLiteral("stringValue"), s}}; }

// Runs the task to its end and unwraps the result. An error is recorded as a test failure, but
// qFail() does not leave the calling test: it goes on with a default-constructed T, so later
// checks may fail as a consequence of the first.
template <typename T>
T valueOf(QCoro::Task<T> task) {
    auto outcome = runToEnd(std::move(task));
    if (outcome->error) QTest::qFail(qPrintable(describeError(outcome->error)), __FILE__, __LINE__);
    return outcome->value.value_or(T{});
}
} // namespace

void tst_LibraryCloud::initTestCase() {
    KESTAVINE_REQUIRE_EMULATOR("firestore");
    KESTAVINE_REQUIRE_EMULATOR("auth");
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch());
    m_alice = EmulatorREST::signUp(QStringLiteral("alice-%1@example.com").arg(run));
    m_bob = EmulatorREST::signUp(QStringLiteral("bob-%1@example.com").arg(run));
    QVERIFY(!m_alice.idToken.isEmpty() && !m_bob.idToken.isEmpty());
}

// Qt Test calls this before each test function and before each data row, so both rows of the
// lost-answer test start from an empty database.
void tst_LibraryCloud::init() { EmulatorREST::resetFirestore(); }

std::unique_ptr<LibraryStore> tst_LibraryCloud::storeFor(const EmulatorREST::User& user, const QString& boundUID,
                                                         const QUrl& firestore, std::chrono::milliseconds timeout) {
    Endpoints endpoints;
    endpoints.firestore = firestore.isEmpty() ? QUrl(EmulatorREST::firestoreBase()) : firestore;
    auto store = std::make_unique<LibraryStore>(std::make_shared<FirestoreRESTClient>(endpoints, QStringLiteral("demo-test"), timeout),
                                                std::make_shared<FakeIDTokenProvider>(user.idToken), QStringLiteral("kestavine-test"),
                                                QUrl(QStringLiteral("https://kestavine.app/")));
    // Token and bound user are separate: the token is always that of the given user, whichever
    // library is bound.
    store->bind(boundUID.isEmpty() ? user.uid : boundUID);
    return store;
}

void tst_LibraryCloud::thousandPromptsLoadWholeAcrossPages() {
    QList<std::pair<QString, QJsonObject>> documents;
    const QString base = QStringLiteral("artifacts/kestavine-test/users/") + m_alice.uid;
    for (int i = 0; i < 1000; ++i) {
        // Titles run against the IDs: p0000 is "Prompt 0999" and p0999 is "Prompt 0000". A list
        // left in the server's ID order would therefore fail the checks below. The zero padding
        // makes text order equal number order.
        QJsonObject fields{{QStringLiteral("title"), str(QStringLiteral("Prompt %1").arg(999 - i, 4, 10, QLatin1Char('0')))},
                           {QStringLiteral("text"), str(QStringLiteral("Text %1").arg(i))},
                           {QStringLiteral("categoryId"), str(QStringLiteral("c%1").arg(i % 4))}};
        // Every tenth prompt gets order 1, the others have no order field and must count as 0.
        // Firestore's JSON carries integers as strings.
        if (i % 10 == 0) fields.insert(QStringLiteral("order"), QJsonObject{{QStringLiteral("integerValue"), QStringLiteral("1")}});
        documents.append({base + QStringLiteral("/prompts/p%1").arg(i, 4, 10, QLatin1Char('0')), fields});
    }
    documents.append({base + QStringLiteral("/categories/c0"), {{QStringLiteral("name"), str(QStringLiteral("Zero"))}}});
    EmulatorREST::seed(documents);

    auto store = storeFor(m_alice);
    // Waits for loading to end in either way, so that a failed load is reported with its message
    // on the next line and not as a bare time-out.
    QTRY_VERIFY_WITH_TIMEOUT(!store->syncState->isLoading(), 60000);
    QVERIFY2(store->syncState->isSynced(), qPrintable(store->syncState->errorMessage()));
    QCOMPARE(store->prompts->size(), 1000);
    QCOMPARE(store->categories->size(), 1);
    // A document repeated at a page boundary in place of a lost one would leave the size at 1000;
    // the set of IDs reveals it.
    QSet<QString> ids;
    for (const auto& p : store->prompts.get()) ids.insert(p.id);
    QCOMPARE(ids.size(), 1000);
    // 900 prompts of order 0 by title, then the 100 of order 1.
    QCOMPARE(store->prompts->at(0).title, QStringLiteral("Prompt 0000"));
    // "Prompt 0999" belongs to i = 0, which has order 1, so the last title of order 0 is 0998,
    // from i = 1.
    QCOMPARE(store->prompts->at(899).title, QStringLiteral("Prompt 0998"));
    QCOMPARE(store->prompts->at(900).order, 1);
    // The lowest title of order 1 comes from the highest multiple of ten: i = 990 gives 999 - 990
    // = 9.
    QCOMPARE(store->prompts->at(900).title, QStringLiteral("Prompt 0009"));
}

void tst_LibraryCloud::eachKindIsCreatedAndReadBackInOrder() {
    auto store = storeFor(m_alice);
    QTRY_VERIFY_WITH_TIMEOUT(store->syncState->isSynced(), 20000);
    const PromptCategory writing = valueOf(store->createCategory(QStringLiteral("writing"), QStringLiteral("#3366FF")));
    const PromptCategory art = valueOf(store->createCategory(QStringLiteral("Art"), QString()));
    const PromptItem second = valueOf(store->createPrompt(QStringLiteral("Zebra"), QStringLiteral("z {{x}}"), writing.id));
    // No category has this ID. The store must accept the prompt all the same and keep the ID as
    // given.
    const PromptItem first = valueOf(store->createPrompt(QStringLiteral("apple"), QStringLiteral("a"), QStringLiteral("nowhere")));
    const SkillItem skill = valueOf(store->createSkill(QStringLiteral("Review"), QStringLiteral("Check it"), QStringLiteral("review.md")));
    const SkillItem bare = valueOf(store->createSkill(QStringLiteral("Draft"), QStringLiteral("Write"), QString()));
    QVERIFY(!writing.id.isEmpty() && writing.id != art.id);
    QCOMPARE(writing.colorHex, std::optional<QString>(QStringLiteral("#3366FF")));
    QVERIFY(writing.createdAt);
    QCOMPARE(first.categoryID, QStringLiteral("nowhere"));

    // A fresh store reads the same back from the server, in library order.
    auto reader = storeFor(m_alice);
    QTRY_VERIFY_WITH_TIMEOUT(reader->syncState->isSynced(), 20000);
    // The items were created in the opposite order, so this is sorting and not insertion order.
    // "apple" before "Zebra" also shows that case is ignored, as a plain comparison puts capital
    // letters first. The objects returned by the creates must equal those read from the server.
    QCOMPARE(reader->categories.get(), (QList<PromptCategory>{art, writing}));
    QCOMPARE(reader->prompts.get(), (QList<PromptItem>{first, second}));
    QCOMPARE(reader->skills.get(), (QList<SkillItem>{bare, skill}));
    // The two empty strings come back differently: an empty colour is present but empty, while an
    // empty source file name reads as absent.
    QCOMPARE(reader->categories->at(0).colorHex, std::optional<QString>(QString()));
    QVERIFY(!reader->skills->at(0).sourceFilename);
    QCOMPARE(reader->skills->at(1).sourceFilename, std::optional<QString>(QStringLiteral("review.md")));
    // The store that made the items must arrive at the same list and order as the fresh one; it is
    // polled because its list may still be catching up.
    QTRY_COMPARE_WITH_TIMEOUT(store->prompts.get(), reader->prompts.get(), 20000);
}

void tst_LibraryCloud::eachKindIsSharedAndItsDocumentReadBack() {
    const QString base = QStringLiteral("artifacts/kestavine-test/users/") + m_alice.uid;
    EmulatorREST::seed({{base + QStringLiteral("/categories/c1"), {{QStringLiteral("name"), str(QStringLiteral("Coding"))}}},
                        {base + QStringLiteral("/prompts/p1"), {{QStringLiteral("title"), str(QStringLiteral("Beta")), },
                                                                 {QStringLiteral("text"), str(QStringLiteral("Hi {{name}}"))},
                                                                 {QStringLiteral("categoryId"), str(QStringLiteral("c1"))}}},
                        {base + QStringLiteral("/prompts/p2"), {{QStringLiteral("title"), str(QStringLiteral("alpha"))},
                                                                 {QStringLiteral("text"), str(QStringLiteral("A"))},
                                                                 {QStringLiteral("categoryId"), str(QStringLiteral("c1"))}}},
                        {base + QStringLiteral("/skills/s1"), {{QStringLiteral("title"), str(QStringLiteral("Skill"))},
                                                                {QStringLiteral("text"), str(QStringLiteral("Do"))},
                                                                {QStringLiteral("sourceFilename"), str(QStringLiteral("do.md"))}}}});
    auto store = storeFor(m_alice);
    QTRY_VERIFY_WITH_TIMEOUT(store->syncState->isSynced(), 20000);
    QCOMPARE(store->prompts->size(), 2);

    // For "promptId=abc" and the item "promptId" this gives "abc". A link with another parameter
    // gives an empty ID, and the checks on the document read with it then fail.
    const auto shareID = [](const QUrl& link, const QString& item) {
        const QString query = link.query();
        return query.startsWith(item + QLatin1Char('=')) ? query.mid(item.size() + 1) : QString();
    };
    // Index 1 is "Beta" (p1), because "alpha" (p2) sorts before it although its ID is higher.
    const QUrl promptLink = valueOf(store->sharePrompt(store->prompts->at(1)));
    const QUrl skillLink = valueOf(store->shareSkill(store->skills->at(0)));
    const QUrl categoryLink = valueOf(store->shareCategory(store->categories->at(0)));
    QCOMPARE(promptLink.path(), QStringLiteral("/public"));
    const QString shared = QStringLiteral("artifacts/kestavine-test/public/data/");

    const QJsonObject prompt = EmulatorREST::readDocument(shared + QStringLiteral("sharedPrompts/") + shareID(promptLink, QStringLiteral("promptId")));
    const QJsonObject pf = prompt.value(QStringLiteral("fields")).toObject();
    // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing the full list
    // also proves that nothing else, such as the category ID, gets into the public copy.
    QCOMPARE(pf.keys(), (QStringList{"orgId", "sharedAt", "sharedBy", "text", "title"}));
    QCOMPARE(pf[QStringLiteral("text")][QStringLiteral("stringValue")].toString(), QStringLiteral("Hi {{name}}"));
    QCOMPARE(pf[QStringLiteral("sharedBy")][QStringLiteral("stringValue")].toString(), m_alice.uid);
    // The field must be present with an explicit null, which is not the same as being left out.
    QVERIFY(pf[QStringLiteral("orgId")].toObject().contains(QStringLiteral("nullValue")));

    // A shared skill lives in the same collection as shared prompts and its link uses the same
    // parameter; sourceType is what marks it as a skill.
    const QJsonObject skill = EmulatorREST::readDocument(shared + QStringLiteral("sharedPrompts/") + shareID(skillLink, QStringLiteral("promptId")));
    const QJsonObject sf = skill.value(QStringLiteral("fields")).toObject();
    QCOMPARE(sf[QStringLiteral("sourceType")][QStringLiteral("stringValue")].toString(), QStringLiteral("skill"));
    QCOMPARE(sf[QStringLiteral("sourceFilename")][QStringLiteral("stringValue")].toString(), QStringLiteral("do.md"));

    const QJsonObject category = EmulatorREST::readDocument(shared + QStringLiteral("sharedCategories/") + shareID(categoryLink, QStringLiteral("categoryId")));
    // A shared category carries its prompts inside its own document, as an array of maps, so they
    // are read from here and not from sharedPrompts.
    const QJsonArray prompts = category[QStringLiteral("fields")][QStringLiteral("prompts")][QStringLiteral("arrayValue")][QStringLiteral("values")].toArray();
    QCOMPARE(prompts.size(), 2);
    // The embedded prompts follow library order, not ID order: p2 "alpha" comes before p1 "Beta".
    QCOMPARE(prompts[0][QStringLiteral("mapValue")][QStringLiteral("fields")][QStringLiteral("title")][QStringLiteral("stringValue")].toString(), QStringLiteral("alpha"));
    QCOMPARE(category[QStringLiteral("fields")][QStringLiteral("name")][QStringLiteral("stringValue")].toString(), QStringLiteral("Coding"));
}

void tst_LibraryCloud::anotherUsersLibraryIsRefused() {
    // Alice's token on Bob's library path.
    auto store = storeFor(m_alice, m_bob.uid);
    QTRY_VERIFY_WITH_TIMEOUT(!store->syncState->isLoading(), 20000);
    // The service's own message of its permission error (the emulator names the failing rule).
    const EmulatorREST::Response denied = EmulatorREST::send(
        "GET", EmulatorREST::firestoreBase() + QStringLiteral("/v1/") + EmulatorREST::documentsRoot() +
                   QStringLiteral("/artifacts/kestavine-test/users/") + m_bob.uid + QStringLiteral("/categories?pageSize=500"),
        {}, m_alice.idToken.toUtf8());
    QCOMPARE(denied.status, 403);
    const QString message = denied.json()[QStringLiteral("error")][QStringLiteral("message")].toString();
    QVERIFY(!message.isEmpty());
    QVERIFY(store->syncState->isError());
    // The store has to pass on the server's text unchanged. The expected text is taken from a
    // direct request with the same token, so the test does not fix the emulator's wording.
    QCOMPARE(store->syncState->errorMessage(), message);
    const auto created = runToEnd(store->createPrompt(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("c")));
    // Writing is refused as well as reading; this part of the emulator's message names the
    // operation that the rules turned down.
    QVERIFY(describeError(created->error).contains(QStringLiteral("false for 'create'")));
    // The refused prompt must not stay behind in the local list.
    QVERIFY(store->prompts->isEmpty());
}

void tst_LibraryCloud::aCreateWhoseAnswerIsLostMakesOneDocument_data() {
    QTest::addColumn<InterruptingProxy::Fate>("fate");
    QTest::addColumn<QString>("firstAttempt"); // the error of the first save, or empty
    // Qt sends the request again by itself; the store must not make a second prompt of it.
    QTest::newRow("connection closed before the answer") << InterruptingProxy::Fate::hangUp << QString();
    // The save looks failed although the prompt is stored; saving the draft again must not
    // make a second one.
    QTest::newRow("answer later than the time-out") << InterruptingProxy::Fate::withhold
                                                    << QStringLiteral("The request timed out.");
}

void tst_LibraryCloud::aCreateWhoseAnswerIsLostMakesOneDocument() {
    QFETCH(InterruptingProxy::Fate, fate);
    QFETCH(QString, firstAttempt);
    InterruptingProxy proxy{QUrl(EmulatorREST::firestoreBase())};
    // The two-second limit keeps the row with the withheld answer short; the default of storeFor()
    // would hold it up for a minute.
    auto store = storeFor(m_alice, {}, proxy.base(), std::chrono::seconds(2));
    QTRY_VERIFY_WITH_TIMEOUT(!store->syncState->isLoading(), 20000);
    QVERIFY2(store->syncState->isSynced(), qPrintable(store->syncState->errorMessage() + proxy.forwarded.join(" | ")));
    const QString prompts = QStringLiteral("artifacts/kestavine-test/users/") + m_alice.uid + QStringLiteral("/prompts");

    // The ID is chosen before the first save and passed to each attempt. That is what makes
    // repeating harmless: a second create aims at the same document instead of getting a new ID.
    const QString draft = LibraryStore::newDocumentID();
    // Set after the first load is over, so that the create meets this fate and not one of the
    // store's opening reads.
    proxy.script = {fate};
    // Drops the requests of that load from the log, which is counted below.
    proxy.forwarded.clear();
    auto saved = runToEnd(store->createPrompt(QStringLiteral("Once"), QStringLiteral("only once"), QStringLiteral("c"), draft));
    if (!firstAttempt.isEmpty()) {
        QCOMPARE(describeError(saved->error), firstAttempt);
        // The save reported a time-out, yet the document is already on the server under the
        // draft's ID.
        QCOMPARE(EmulatorREST::documentIDs(prompts), QStringList{draft});
        saved = runToEnd(store->createPrompt(QStringLiteral("Once"), QStringLiteral("only once"), QStringLiteral("c"), draft));
    }
    // Firestore refuses to create a document whose ID is taken, so the repeated request gets an
    // error from the server. The store must still report success and hand back the stored prompt.
    QVERIFY2(!saved->error, qPrintable(describeError(saved->error)));
    QCOMPARE(EmulatorREST::documentIDs(prompts), QStringList{draft});
    QCOMPARE(saved->value->id, draft);
    QCOMPARE(saved->value->text, QStringLiteral("only once"));
    QVERIFY(saved->value->createdAt);
    // Two identical requests must have gone through in both rows: the second is Qt's own repeat
    // when the connection is closed, and the second createPrompt() call after the time-out.
    // Without this count the test could pass with no answer lost at all.
    QCOMPARE(proxy.forwarded.count("POST /v1/projects/demo-test/databases/(default)/documents/" + prompts.toUtf8() +
                                   "?documentId=" + draft.toUtf8()), 2);
    // The local list must also end with a single entry, not one for each attempt.
    QTRY_COMPARE_WITH_TIMEOUT(store->prompts->size(), 1, 20000);
    QCOMPARE(store->prompts->first().id, draft);
}

// No widgets are used here, so the test runs with a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(tst_LibraryCloud)
#include "tst_LibraryCloud.moc"
