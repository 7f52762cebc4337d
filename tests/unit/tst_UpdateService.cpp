/*
 * Runs the update service against local stub servers and a fake browser. The version rows exercise
 * parsing and ordering alone; the other tests build a service from a feed address, a current
 * version of 0.1.0 and the browser, wait for a check, then read the message, the offered update
 * and whether another check may start. Failures are expected to end as a message and leave the
 * service ready to check again. The fake browser is shared by the whole test object, so what one
 * test does to it is seen by later ones.
 */
#include "Services/Local/UpdateService.h"
#include "support/FakeBrowserOpener.h"
#include "support/PathStubHTTPServer.h"
#include "support/RawStubHTTPServer.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTest>

namespace {
const QString feedPath = QStringLiteral("/feed.json");

// The path starts with a slash, so resolving it replaces whatever path the base address has.
QUrl feedURL(const PathStubHTTPServer& server) { return server.baseURL().resolved(QUrl(feedPath)); }
} // namespace

class tst_UpdateService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versions_data();
    void versions();
    void check_data();
    void check();
    void noCheckWhileOneRuns();
    void noFeedNoCheck_data();
    void noFeedNoCheck();
    void unreachableFeedIsReported();
    void silentFeedTimesOut();
    void downloadPageOpensInTheBrowser();

private:
    // One fake serves all test functions, since QTest runs them on the same object; its list of
    // requested pages is not reset between them.
    std::shared_ptr<FakeBrowserOpener> browser = std::make_shared<FakeBrowserOpener>();
};

void tst_UpdateService::versions_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");  // -2: a does not read
    // The other values are the sign expected from compareVersions: 1 when a is newer, 0 when
    // equal, -1 when older.
    QTest::newRow("patch newer") << "0.1.1" << "0.1.0" << 1;
    // As text "10" sorts before "9"; as numbers 10 > 9 makes a the newer one.
    QTest::newRow("numeric, not text") << "0.10.0" << "0.9.9" << 1;
    QTest::newRow("missing parts are 0") << "1.0" << "1.0.0" << 0;
    // The same trap the other way round: 2 < 10, though "2" sorts after "10" as text.
    QTest::newRow("older") << "1.2" << "1.10" << -1;
    QTest::newRow("leading v") << "v2" << "1.9" << 1;
    QTest::newRow("suffix does not read") << "1.0-beta" << "1.0" << -2;
    QTest::newRow("empty part does not read") << "1..0" << "1.0" << -2;
    QTest::newRow("text does not read") << "latest" << "1.0" << -2;
}

// Rows marked -2 end once a is refused, so their b is never parsed. In the other rows b must be a
// readable version, because its result is dereferenced without a check.
void tst_UpdateService::versions() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const auto x = UpdateService::parseVersion(a);
    if (order == -2) {
        QVERIFY(!x);
        return;
    }
    QVERIFY(x);
    QCOMPARE(UpdateService::compareVersions(*x, *UpdateService::parseVersion(b)), order);
}

void tst_UpdateService::check_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("offered");  // version offered, empty for none
    QTest::addColumn<QString>("message");
    // Used by two rows: answered with 200 it is an offer, with 503 the same body must be ignored
    // in favour of the status.
    const QByteArray newer = R"({"version":"0.2.0","downloadPage":"https://example.org/kestavine"})";
    QTest::newRow("newer release") << newer << 200 << "0.2.0" << "Kestavine 0.2.0 is available.";
    QTest::newRow("same release") << QByteArray(R"({"version":"0.1.0","downloadPage":"https://example.org/k"})") << 200
                                  << "" << "Kestavine 0.1.0 is up to date.";
    QTest::newRow("older release") << QByteArray(R"({"version":"0.0.9","downloadPage":"https://example.org/k"})") << 200
                                   << "" << "Kestavine 0.1.0 is up to date.";
    QTest::newRow("not JSON") << QByteArray("<html>") << 200 << ""
                              << "Couldn't check for updates: The release feed could not be read.";
    QTest::newRow("unreadable version") << QByteArray(R"({"version":"soon","downloadPage":"https://example.org/k"})")
                                        << 200 << "" << "Couldn't check for updates: The release feed could not be read.";
    // Version 9.0 would be newer than 0.1.0, so only the page's file scheme can be the reason for
    // refusing this feed.
    QTest::newRow("page that is no web address")
        << QByteArray(R"({"version":"9.0","downloadPage":"file:///usr/bin/xterm"})") << 200 << ""
        << "Couldn't check for updates: The release feed could not be read.";
    // The number 2 would also count as newer if it were turned into text; the feed must hold the
    // version as a string.
    QTest::newRow("version as a number") << QByteArray(R"({"version":2,"downloadPage":"https://example.org/k"})") << 200
                                         << "" << "Couldn't check for updates: The release feed could not be read.";
    QTest::newRow("server error") << newer << 503 << ""
                                  << "Couldn't check for updates: The release feed answered with HTTP status 503.";
}

void tst_UpdateService::check() {
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, offered);
    QFETCH(QString, message);
    PathStubHTTPServer feed;
    feed.enqueueJson(feedPath, body, status);
    UpdateService service(feedURL(feed), QStringLiteral("0.1.0"), browser);
    QVERIFY(service.canCheckForUpdates());

    QCoro::waitFor(service.check());
    // One check makes one request, also when the answer is an error: there is no silent retry.
    QCOMPARE(feed.requests.size(), 1);
    QCOMPARE(service.lastCheckMessage(), std::optional<QString>(message));
    // A missing update is turned into an empty string, which is how the rows write "nothing
    // offered".
    QCOMPARE(service.availableUpdate() ? service.availableUpdate()->version : QString(), offered);
    QVERIFY(service.canCheckForUpdates());
}

// Starts one check and then tries both ways of starting another. The stub has a single answer
// queued, and the request count at the end shows whether either attempt got through.
void tst_UpdateService::noCheckWhileOneRuns() {
    PathStubHTTPServer feed;
    feed.enqueueJson(feedPath, R"({"version":"0.3.1","downloadPage":"https://example.org/k"})");
    UpdateService service(feedURL(feed), QStringLiteral("0.1.0"), browser);
    QList<bool> canCheck;
    auto sub = service.canCheckForUpdates.subscribe([&](const bool& v) { canCheck.append(v); });

    service.checkForUpdates();
    // The true is the state before the check and the false its start. Waiting for the pair makes
    // sure the first check is running before the next ones are tried.
    QTRY_COMPARE(canCheck, (QList<bool>{true, false}));
    service.checkForUpdates();  // refused while the first runs
    // The refused call must still finish, or this wait would never return.
    QCoro::waitFor(service.check());  // so is a direct call
    QTRY_VERIFY(service.availableUpdate().has_value());
    QCOMPARE(service.availableUpdate()->downloadPage, QUrl(QStringLiteral("https://example.org/k")));
    QCOMPARE(canCheck.last(), true);
    // Gives a stray second request time to reach the stub; without the pause the count could be
    // taken too early.
    QTest::qWait(50);
    QCOMPARE(feed.requests.size(), 1);
}

void tst_UpdateService::noFeedNoCheck_data() {
    QTest::addColumn<QUrl>("feed");
    QTest::newRow("none") << QUrl();
    QTest::newRow("not a web address") << QUrl(QStringLiteral("file:///tmp/feed.json"));
    QTest::newRow("relative") << QUrl(QStringLiteral("feed.json"));
}

// With no usable feed, check() ends without leaving a message, unlike a check that was tried and
// failed.
void tst_UpdateService::noFeedNoCheck() {
    QFETCH(QUrl, feed);
    UpdateService service(feed, QStringLiteral("0.1.0"), browser);
    QVERIFY(!service.canCheckForUpdates());
    QCoro::waitFor(service.check());
    QVERIFY(!service.lastCheckMessage().has_value());
    QVERIFY(!service.openDownloadPage());
}

// Listening on port 0 lets the system pick a free port, and closing the socket leaves an address
// where nothing answers.
void tst_UpdateService::unreachableFeedIsReported() {
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    UpdateService service(QUrl(QStringLiteral("http://127.0.0.1:%1/feed.json").arg(port)), QStringLiteral("0.1.0"), browser);
    QCoro::waitFor(service.check());
    // Only the prefix is compared, because the rest of the text depends on how the connection
    // failed.
    QVERIFY(service.lastCheckMessage()->startsWith(QStringLiteral("Couldn't check for updates: ")));
    QVERIFY(!service.availableUpdate().has_value());
    QVERIFY(service.canCheckForUpdates());
}

// The stub gives no answer, so only the service's own limit can end the check. It is set to 200 ms
// to keep the test short.
void tst_UpdateService::silentFeedTimesOut() {
    RawStubHTTPServer feed;
    feed.enqueueSilence();
    UpdateService service(QUrl(feed.base() + feedPath), QStringLiteral("0.1.0"), browser, std::chrono::milliseconds(200));
    QCoro::waitFor(service.check());
    QCOMPARE(service.lastCheckMessage(), std::optional<QString>("Couldn't check for updates: The request timed out."));
    QVERIFY(!service.availableUpdate().has_value());
    QVERIFY(service.canCheckForUpdates());
}

void tst_UpdateService::downloadPageOpensInTheBrowser() {
    PathStubHTTPServer feed;
    feed.enqueueJson(feedPath, R"({"version":"0.2.0","downloadPage":"https://example.org/kestavine"})");
    UpdateService service(feedURL(feed), QStringLiteral("0.1.0"), browser);
    QVERIFY(!service.openDownloadPage());  // nothing offered yet
    // Holds only while no earlier test has opened a page through the shared fake.
    QVERIFY(browser->requested.isEmpty());

    QCoro::waitFor(service.check());
    QVERIFY(service.openDownloadPage());
    QCOMPARE(browser->requested, QList<QUrl>{QUrl(QStringLiteral("https://example.org/kestavine"))});
    // Makes the fake report failure, which openDownloadPage must pass on although an update is
    // still offered. The setting stays on the shared fake, so a test added after this one has to
    // set it back.
    browser->opens = false;
    QVERIFY(!service.openDownloadPage());
}

QTEST_GUILESS_MAIN(tst_UpdateService)
#include "tst_UpdateService.moc"
