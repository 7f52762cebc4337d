/*
 * Drives the network clients end to end: a test queues replies on a stub server, runs a client
 * coroutine until it finishes, then compares the value or error text and the requests the server
 * recorded. Replies are consumed in the order they were queued, so a script has to be in place
 * before the call that needs it and must follow the client's request order. Bad answers are
 * described as table rows of kind, status, body and expected text; one helper turns a row into a
 * scripted reply and another checks the text that comes back. A test has its own server, and no
 * state passes from one test to the next.
 */
#include "Services/Library/FirestoreRESTClient.h"
#include "Services/Library/LibraryStore.h"
#include "Services/Library/PromptOptimizationService.h"
#include "Utilities/MessageError.h"
#include "Utilities/VirtualTime.h"
#include "support/FakeIDTokenProvider.h"
#include "support/RawStubHTTPServer.h"
#include "support/TaskOutcome.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

// The Firestore and optimization clients against a raw HTTP server: the requests they send, the
// pages they follow, and every kind of bad answer, also through the store.
class tst_CloudClientsOverHTTP : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listSendsTheRequestAndFollowsPages();
    void repeatedPageTokenStops();
    void createAndSetSendTheirBodies();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs the test once per
    // row. The names must therefore stay in step, and the type given to QFETCH must be the one its
    // column was added with.
    void setAcceptsAnyTwoHundredBody_data();
    void setAcceptsAnyTwoHundredBody();
    void badListAnswers_data();
    void badListAnswers();
    void badAnswerKeepsTheStoresLists_data();
    void badAnswerKeepsTheStoresLists();
    void refusedPathSendsNothing();
    void createMeetingItsEarlierAttempt_data();
    void createMeetingItsEarlierAttempt();
    void optimizeSendsTrimmedPrompt();
    void optimizeAnswers_data();
    void optimizeAnswers();
    void optimizeEmptyPromptSendsNothing();
};

namespace {
// Asks Qt's own JSON parser for its error text, so expected messages follow the installed Qt
// instead of a copied string. It is useful only for a body that does not parse; a valid one would
// give the text for "no error".
const QByteArray parserError(const QByteArray& body) {
    QJsonParseError error;
    QJsonDocument::fromJson(body, &error);
    return error.errorString().toUtf8();
}

// Reduces a finished task to one comparable string. Success becomes "<no error>", so a call that
// should have failed shows up as a readable mismatch.
template <typename T>
QString errorOf(QCoro::Task<T> task) {
    const auto outcome = runToEnd(std::move(task));
    return outcome->error ? describeError(outcome->error) : QStringLiteral("<no error>");
}

template <typename T>
T valueOf(QCoro::Task<T> task) {
    auto outcome = runToEnd(std::move(task));
    // Rethrowing comes before the value is touched, because the value may be dereferenced only
    // when the task ended without an error. An unexpected failure thus surfaces with its own
    // exception.
    if (outcome->error) std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}

// Both services point at the same stub, so one request log covers whichever client is under test.
Endpoints endpointsFor(const RawStubHTTPServer& server) {
    Endpoints e;
    e.firestore = QUrl(server.base());
    e.functions = QUrl(server.base());
    return e;
}

// Builds a Firestore list answer whose documents carry their id both as the last segment of the
// name and as the title. Without ids the "documents" array is still present but empty.
QByteArray page(const QStringList& ids, const QString& token = {}) {
    QJsonArray documents;
    for (const QString& id : ids)
        documents.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("projects/demo-test/databases/(default)/documents/c/") + id},
                                     {QStringLiteral("fields"), QJsonObject{{QStringLiteral("title"), QJsonObject{{QStringLiteral("stringValue"), id}}}}}});
    QJsonObject o{{QStringLiteral("documents"), documents}};
    // Leaving the key out marks the last page, so the default argument gives a listing that ends
    // after one request.
    if (!token.isEmpty()) o.insert(QStringLiteral("nextPageToken"), token);
    return QJsonDocument(o).toJson();
}

// How each bad answer is scripted; "drop" and "silence" are not answers at all.
void enqueueAnswer(RawStubHTTPServer& server, const QString& kind, int status, const QByteArray& body) {
    // The status matters only to "drop" and to ordinary replies. "raw" sends the body bytes as the
    // whole reply with no status line added, and "silence" uses neither argument, which is why
    // those rows carry a status of 0.
    if (kind == u"drop") server.enqueueDroppedBody(status, body);
    else if (kind == u"silence") server.enqueueSilence();
    else if (kind == u"raw") server.enqueue(RawStubHTTPServer::Reply{body});
    else server.enqueue(status, body, kind == u"html" ? "text/html" : "application/json");
}

// Rows shared by the direct client test and the store test, so both must report the same text for
// the same answer. A row added here runs in both.
void badAnswerRows() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    const QByteArray html = "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>";
    QTest::newRow("malformed JSON") << "json" << 200 << QByteArray(R"({"documents":[{"name":)")
                                    << QString::fromUtf8(parserError(R"({"documents":[{"name":)"));
    QTest::newRow("HTML with 200") << "html" << 200 << html << QString::fromUtf8(parserError(html));
    // With an error status the body itself becomes the message, while the same HTML with 200 is
    // treated as JSON and yields the parser's text.
    QTest::newRow("HTML with 502") << "html" << 502 << html << QString::fromUtf8(html);
    QTest::newRow("empty body with 200") << "json" << 200 << QByteArray() << QString::fromUtf8(parserError(QByteArray()));
    // With no body to quote, the message falls back to the status number.
    QTest::newRow("empty body with 503") << "json" << 503 << QByteArray() << "Firestore returned HTTP 503.";
    QTest::newRow("empty body with 404") << "json" << 404 << QByteArray() << "Firestore returned HTTP 404.";
    QTest::newRow("error object") << "json" << 403
                                  << QByteArray(R"({"error":{"code":403,"message":"Missing or insufficient permissions.","status":"PERMISSION_DENIED"}})")
                                  << "Missing or insufficient permissions.";
    // This body parses, so there is no parser error to report; the client has to notice that the
    // top level is not an object and use its own text.
    QTest::newRow("top level array") << "json" << 200 << QByteArray("[1,2]") << "Kestavine couldn't decode the Firestore response.";
    QTest::newRow("dropped mid-answer") << "drop" << 200 << QByteArray(R"({"documents":[{"name":"c/)") << "<transport>";
    QTest::newRow("never answers") << "silence" << 0 << QByteArray() << "The request timed out.";
    // The blank line at the end completes what could pass for a header block, so the reply is
    // rejected for its first line and not for being cut short.
    QTest::newRow("not HTTP") << "raw" << 0 << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << "<transport>";
}

// Transport failures are worded by the network layer, so "<transport>" only asks for some error
// text that is not one of the application's own. A failed check returns from this helper alone:
// the test is marked as failed, but its caller carries on with the next line.
void checkMessage(const QString& actual, const QString& expected) {
    if (expected == u"<transport>") {
        QVERIFY2(!actual.isEmpty() && actual != u"<no error>" && !actual.startsWith(u"Kestavine"), qPrintable(actual));
    } else {
        QCOMPARE(actual, expected);
    }
}
} // namespace

void tst_CloudClientsOverHTTP::listSendsTheRequestAndFollowsPages() {
    RawStubHTTPServer server;
    // The token holds characters with a meaning in a query string. Sent unescaped, the plus sign
    // could be read as a space and the server would see another token, hence the expected
    // next%2B%2F%3D1 below.
    server.enqueue(200, page({"a", "b"}, QStringLiteral("next+/=1")));
    server.enqueue(200, page({"c"}, QStringLiteral("t2")));
    // A page can be empty and still be the end of the list: three requests give a, b and c, and
    // the last one adds nothing.
    server.enqueue(200, page({}));
    FirestoreRESTClient client(endpointsFor(server), QStringLiteral("demo-test"), 5s);
    const auto documents = valueOf(client.fetchDocuments({"artifacts", "app", "users", "u 1", "prompts"}, QStringLiteral("tok")));
    QStringList ids;
    for (const auto& d : documents) ids << FirestoreDocument::documentID(d);
    QCOMPARE(ids, (QStringList{"a", "b", "c"}));
    QCOMPARE(server.requests.size(), 3);
    const auto& first = server.requests[0];
    QCOMPARE(first.method, QByteArray("GET"));
    // The space in "u 1" must arrive as %20 within its own path segment. Comparing the whole
    // target also pins the page size and shows that the first request carries no page token.
    QCOMPARE(first.target, QByteArray("/v1/projects/demo-test/databases/(default)/documents/artifacts/app/users/u%201/prompts?pageSize=500"));
    QCOMPARE(first.header("Authorization"), QByteArray("Bearer tok"));
    QVERIFY(first.header("Content-Type").isEmpty());
    QVERIFY(first.body.isEmpty());
    QVERIFY(server.requests[1].target.endsWith("?pageSize=500&pageToken=next%2B%2F%3D1"));
    QVERIFY(server.requests[2].target.endsWith("&pageToken=t2"));
}

// The second answer hands back the token that was just used, so following it would fetch the same
// page forever. The client must stop after two requests and report an error instead of returning
// the partial list of a and b.
void tst_CloudClientsOverHTTP::repeatedPageTokenStops() {
    RawStubHTTPServer server;
    server.enqueue(200, page({"a"}, QStringLiteral("same")));
    server.enqueue(200, page({"b"}, QStringLiteral("same")));
    FirestoreRESTClient client(endpointsFor(server), QStringLiteral("demo-test"), 5s);
    QCOMPARE(errorOf(client.fetchDocuments({"c"}, QStringLiteral("t"))), QStringLiteral("Kestavine couldn't decode the Firestore response."));
    QCOMPARE(server.requests.size(), 2);
}

void tst_CloudClientsOverHTTP::createAndSetSendTheirBodies() {
    RawStubHTTPServer server;
    server.enqueue(200, R"({"name":"projects/demo-test/databases/(default)/documents/c/newid","fields":{"title":{"stringValue":"T"}}})");
    server.enqueue(200, "{}");
    FirestoreRESTClient client(endpointsFor(server), QStringLiteral("demo-test"), 5s);
    const FirestoreDocument created = valueOf(client.createDocument(
        {"c"}, QStringLiteral("newid"), {{QStringLiteral("title"), FirestoreFieldValue::string(QStringLiteral("T"))}},
        QStringLiteral("tok")));
    QCOMPARE(FirestoreDocument::documentID(created), QStringLiteral("newid"));
    // Only the request matters here, so the outcome is dropped; the assertions on the second
    // recorded request would fail if it had not been sent.
    runToEnd(client.setDocument({"c", "d"}, {{QStringLiteral("orgId"), FirestoreFieldValue::null()}}, QStringLiteral("tok")));
    QCOMPARE(server.requests[0].method, QByteArray("POST"));
    // Create posts to the collection and names the new document in the query, while set patches
    // the document's own path with no query at all.
    QCOMPARE(server.requests[0].target, QByteArray("/v1/projects/demo-test/databases/(default)/documents/c?documentId=newid"));
    QCOMPARE(server.requests[0].header("Content-Type"), QByteArray("application/json"));
    // The bodies are compared byte for byte, which also fixes the compact JSON form. A null field
    // is written as the string NULL_VALUE under "nullValue", not as a JSON null.
    QCOMPARE(server.requests[0].body, QByteArray(R"({"fields":{"title":{"stringValue":"T"}}})"));
    QCOMPARE(server.requests[1].method, QByteArray("PATCH"));
    QCOMPARE(server.requests[1].target, QByteArray("/v1/projects/demo-test/databases/(default)/documents/c/d"));
    QCOMPARE(server.requests[1].body, QByteArray(R"({"fields":{"orgId":{"nullValue":"NULL_VALUE"}}})"));
}

void tst_CloudClientsOverHTTP::setAcceptsAnyTwoHundredBody_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("204 empty") << 204 << QByteArray();
    QTest::newRow("200 html") << 200 << QByteArray("<html>ok</html>");
    QTest::newRow("201 garbage") << 201 << QByteArray("\xff\x00");
}

// A write is judged by its status alone: an empty or non-JSON body must not turn a stored document
// into a reported failure.
void tst_CloudClientsOverHTTP::setAcceptsAnyTwoHundredBody() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    RawStubHTTPServer server;
    server.enqueue(status, body);
    FirestoreRESTClient client(endpointsFor(server), QStringLiteral("demo-test"), 5s);
    QCOMPARE(errorOf(client.setDocument({"c", "d"}, {}, QStringLiteral("t"))), QStringLiteral("<no error>"));
}

void tst_CloudClientsOverHTTP::badListAnswers_data() { badAnswerRows(); }

void tst_CloudClientsOverHTTP::badListAnswers() {
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    RawStubHTTPServer server;
    enqueueAnswer(server, kind, status, body);
    // The short timeout keeps the row that never answers quick; that row waits it out twice, once
    // for the list and once for the create.
    FirestoreRESTClient client(endpointsFor(server), QStringLiteral("demo-test"), 400ms);
    checkMessage(errorOf(client.fetchDocuments({"c"}, QStringLiteral("t"))), message);
    // create reads its answer the same way
    enqueueAnswer(server, kind, status, body);
    checkMessage(errorOf(client.createDocument({"c"}, QStringLiteral("d1"), {}, QStringLiteral("t"))), message);
}

void tst_CloudClientsOverHTTP::badAnswerKeepsTheStoresLists_data() { badAnswerRows(); }

void tst_CloudClientsOverHTTP::badAnswerKeepsTheStoresLists() {
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    RawStubHTTPServer server;
    // The 45-second timer in virtual time, so no sleep outlives the test.
    auto time = std::make_shared<VirtualTime>();
    // The store's timers run on the virtual clock, but the client is not given that clock, so its
    // 400 ms timeout passes in real time.
    LibraryStore store(std::make_shared<FirestoreRESTClient>(endpointsFor(server), QStringLiteral("demo-test"), 400ms),
                       std::make_shared<FakeIDTokenProvider>(), QStringLiteral("app"), QUrl(QStringLiteral("https://k.app")),
                       time, time);
    // The three pages feed the store's three lists in the order it asks for them. The sizes 1, 2
    // and 1 make the prompts list recognisable in the checks below.
    server.enqueue(200, page({"cat"}));
    server.enqueue(200, page({"p2", "p1"}));
    server.enqueue(200, page({"s"}));
    store.bind(QStringLiteral("u1"));
    QTRY_VERIFY(store.syncState->isSynced());
    // The copy is taken once the first sync is complete, and its size is checked so that the later
    // comparison cannot succeed on two empty lists.
    const auto before = store.prompts.get();
    QCOMPARE(before.size(), 2);

    // The refresh starts with a valid but empty page and only then meets the bad answer. A store
    // that applied each list as it came in would lose an entry here, so the unchanged sizes show
    // that a refresh takes effect as a whole or not at all.
    server.enqueue(200, page({}));
    enqueueAnswer(server, kind, status, body);
    store.refreshNow();
    // Three seconds leaves ample room for the client's 400 ms timeout in the row that never
    // answers.
    QTRY_VERIFY_WITH_TIMEOUT(store.syncState->isError(), 3000);
    checkMessage(store.syncState->errorMessage(), message);
    QCOMPARE(store.prompts.get(), before);
    QCOMPARE(store.categories->size(), 1);
    QCOMPARE(store.skills->size(), 1);
    store.unbind();
    // Moving the clock by a full interval after unbinding lets a pending refresh sleep come due
    // while the test's objects still exist.
    time->advance(LibraryStore::refreshInterval);
}

void tst_CloudClientsOverHTTP::refusedPathSendsNothing() {
    RawStubHTTPServer server;
    FirestoreRESTClient client(endpointsFor(server), QStringLiteral("demo-test"), 5s);
    // A segment with a slash or dots could lead to a different document path, here out of the
    // user's own subtree, so the call must fail while the URL is being built.
    QCOMPARE(errorOf(client.fetchDocuments({"artifacts", "app", "users", "../other", "prompts"}, QStringLiteral("t"))),
             QStringLiteral("Kestavine couldn't build the Firestore request URL."));
    QCOMPARE(errorOf(client.setDocument({"a", ".."}, {}, QStringLiteral("t"))),
             QStringLiteral("Kestavine couldn't build the Firestore request URL."));
    // An empty id would let the server choose one.
    for (const char* id : {"", "a/b", ".."})
        QCOMPARE(errorOf(client.createDocument({"a"}, QString::fromLatin1(id), {}, QStringLiteral("t"))),
                 QStringLiteral("Kestavine couldn't build the Firestore request URL."));
    // Runs the event loop for a moment so that a request sent by mistake would reach the server
    // and be recorded. Without the wait the list could be empty merely because nothing had been
    // processed yet.
    QTest::qWait(50);
    QVERIFY(server.requests.isEmpty());
}

void tst_CloudClientsOverHTTP::createMeetingItsEarlierAttempt_data() {
    QTest::addColumn<QList<QByteArray>>("script"); // "hangup", or "<status> <body>"
    QTest::addColumn<QString>("outcome");           // the document's id, or the error's description
    QTest::addColumn<QByteArrayList>("sent");       // method and target of each request
    // The same id "ab+1" is escaped differently by position: the plus becomes %2B in the query but
    // stays literal in the path of the read-back.
    const QByteArray post = "POST /v1/projects/demo-test/databases/(default)/documents/c?documentId=ab%2B1";
    const QByteArray get = "GET /v1/projects/demo-test/databases/(default)/documents/c/ab+1";
    const QByteArray exists = R"(409 {"error":{"code":409,"message":"Document already exists: c/ab+1","status":"ALREADY_EXISTS"}})";
    const QByteArray stored = R"(200 {"name":"projects/demo-test/databases/(default)/documents/c/ab+1","fields":{}})";
    // Qt sends the POST again by itself when the connection closes before an answer.
    QTest::newRow("resent after a hang-up") << QList<QByteArray>{"hangup", exists, stored} << "ab+1"
                                            << QByteArrayList{post, post, get};
    // A 409 with status ALREADY_EXISTS makes the client read the document back, and finding it
    // there counts as success with that document as the result.
    QTest::newRow("retried after a lost answer") << QList<QByteArray>{exists, stored} << "ab+1" << QByteArrayList{post, get};
    // The status number alone does not decide: this 409 says ABORTED, so nothing is read back, the
    // server's message is reported and only the POST is sent.
    QTest::newRow("409 that is a contention")
        << QList<QByteArray>{R"(409 {"error":{"code":409,"message":"Too much contention.","status":"ABORTED"}})"}
        << "Too much contention." << QByteArrayList{post};
    // When the read-back itself fails, its error is the one reported, not the 409 that led to it.
    QTest::newRow("read-back refused")
        << QList<QByteArray>{exists, R"(403 {"error":{"code":403,"message":"Missing or insufficient permissions."}})"}
        << "Missing or insufficient permissions." << QByteArrayList{post, get};
}

void tst_CloudClientsOverHTTP::createMeetingItsEarlierAttempt() {
    QFETCH(QList<QByteArray>, script);
    QFETCH(QString, outcome);
    QFETCH(QByteArrayList, sent);
    RawStubHTTPServer server;
    for (const QByteArray& step : script) {
        if (step == "hangup") server.enqueueHangUp();
        else server.enqueue(step.left(3).toInt(), step.mid(4));
    }
    FirestoreRESTClient client(endpointsFor(server), QStringLiteral("demo-test"), 5s);
    auto result = runToEnd(client.createDocument({"c"}, QStringLiteral("ab+1"), {}, QStringLiteral("t")));
    // The value is dereferenced only when there is no error, so one column can hold either an id
    // or a message.
    QCOMPARE(result->error ? describeError(result->error) : FirestoreDocument::documentID(*result->value), outcome);
    QByteArrayList requests;
    for (const auto& r : server.requests) requests.append(r.method + ' ' + r.target);
    QCOMPARE(requests, sent);
}

void tst_CloudClientsOverHTTP::optimizeSendsTrimmedPrompt() {
    RawStubHTTPServer server;
    server.enqueue(200, R"({"result":{"text":"  Better prompt \n"}})");
    PromptOptimizationService service(endpointsFor(server), QStringLiteral("demo-test"),
                                      std::make_shared<FakeIDTokenProvider>(QStringLiteral("idt")), 5s);
    // Whitespace is trimmed in both directions, from the prompt before it is sent and from the
    // text that returns, while the {{topic}} placeholder passes through untouched.
    QCOMPARE(valueOf(service.optimize(QStringLiteral("\n\n  Write a haiku {{topic}}  \n"))), QStringLiteral("Better prompt"));
    const auto& request = server.requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/demo-test/us-central1/optimizePrompt"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer idt"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    // The prompt travels inside a "data" object, whereas the answer above arrives under "result".
    QCOMPARE(request.body, QByteArray(R"({"data":{"prompt":"Write a haiku {{topic}}"}})"));
}

void tst_CloudClientsOverHTTP::optimizeAnswers_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("outcome"); // the text, or the error's description
    const QString missing = QStringLiteral("AI optimization did not return prompt text.");
    QTest::newRow("data only") << "json" << 200 << QByteArray(R"({"data":{"text":"D"}})") << "D";
    QTest::newRow("result wins over data") << "json" << 200 << QByteArray(R"({"result":{"text":"R"},"data":{"text":"D"}})") << "R";
    // Once "result" is an object it is the chosen payload, even if it has no text, so the D under
    // "data" is ignored. In the next row "result" is a string, does not count as a payload, and
    // "data" is used.
    QTest::newRow("result without text") << "json" << 200 << QByteArray(R"({"result":{},"data":{"text":"D"}})") << missing;
    QTest::newRow("result not an object") << "json" << 200 << QByteArray(R"({"result":"x","data":{"text":"D"}})") << "D";
    QTest::newRow("blank text") << "json" << 200 << QByteArray(R"({"result":{"text":" \n "}})") << missing;
    QTest::newRow("text not a string") << "json" << 200 << QByteArray(R"({"result":{"text":5}})") << missing;
    QTest::newRow("no payload") << "json" << 200 << QByteArray(R"({"other":1})") << missing;
    QTest::newRow("top level array") << "json" << 200 << QByteArray("[]") << "Kestavine couldn't decode the AI optimization response.";
    QTest::newRow("HTML with 200") << "html" << 200 << QByteArray("<html>hi</html>") << QString::fromUtf8(parserError("<html>hi</html>"));
    QTest::newRow("empty with 200") << "json" << 200 << QByteArray() << QString::fromUtf8(parserError(QByteArray()));
    // The error text is picked in steps: with no message the status name is used, with neither a
    // fixed sentence, for a body that is not JSON the body itself, and for an empty body the HTTP
    // number.
    QTest::newRow("status only") << "json" << 500 << QByteArray(R"({"error":{"status":"INTERNAL"}})") << "INTERNAL";
    QTest::newRow("empty error") << "json" << 500 << QByteArray(R"({"error":{}})") << "AI optimization failed.";
    QTest::newRow("plain text 502") << "html" << 502 << QByteArray("Bad Gateway") << "Bad Gateway";
    QTest::newRow("empty 502") << "json" << 502 << QByteArray() << "AI optimization returned HTTP 502.";
    QTest::newRow("dropped mid-answer") << "drop" << 200 << QByteArray(R"({"result":{"te)") << "<transport>";
    QTest::newRow("never answers") << "silence" << 0 << QByteArray() << "The request timed out.";
}

void tst_CloudClientsOverHTTP::optimizeAnswers() {
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);
    RawStubHTTPServer server;
    enqueueAnswer(server, kind, status, body);
    PromptOptimizationService service(endpointsFor(server), QStringLiteral("demo-test"),
                                      std::make_shared<FakeIDTokenProvider>(), 400ms);
    const auto result = runToEnd(service.optimize(QStringLiteral("p")));
    // Success text and error text share one column, so a row expecting "D" fails with the error's
    // description if the call breaks.
    const QString actual = result->error ? describeError(result->error) : *result->value;
    checkMessage(actual, outcome);
}

void tst_CloudClientsOverHTTP::optimizeEmptyPromptSendsNothing() {
    RawStubHTTPServer server;
    auto tokens = std::make_shared<FakeIDTokenProvider>();
    PromptOptimizationService service(endpointsFor(server), QStringLiteral("demo-test"), tokens, 5s);
    // The last character is a no-break space, which has to count as blank too. The zero token
    // calls checked next show that the prompt is tested before a token is requested.
    QCOMPARE(errorOf(service.optimize(QStringLiteral(" \n\t\u00a0"))), QStringLiteral("Write prompt text before optimizing."));
    QCOMPARE(tokens->calls, 0);
    // A token failure (the account service's text) passes through unchanged.
    tokens->failure = std::make_exception_ptr(MessageError(QStringLiteral("You're not signed in.")));
    QCOMPARE(errorOf(service.optimize(QStringLiteral("x"))), QStringLiteral("You're not signed in."));
    QTest::qWait(20);
    QVERIFY(server.requests.isEmpty());
}

// Starts a core application without a GUI, which supplies the event loop that the sockets and
// timers need. The moc include below it is required because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_CloudClientsOverHTTP)
#include "tst_CloudClientsOverHTTP.moc"
