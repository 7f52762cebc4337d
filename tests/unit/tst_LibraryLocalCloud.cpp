/*
 * Runs LibraryStore with the real FirestoreRESTClient against a localcloud process that the test
 * starts itself and seeds with a demo library. One server serves all rows. Each row loads the
 * library, injects a fault through /_fault, refreshes, and expects an error state while the lists
 * stay as they were. Answers arrive in real time, but the store's own timer runs on VirtualTime.
 * At the end the server must still be running and answering.
 */
#include "Services/Library/FirestoreRESTClient.h"
#include "Services/Library/LibraryStore.h"
#include "Utilities/VirtualTime.h"
#include "support/EmulatorREST.h"
#include "support/FakeIDTokenProvider.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace std::chrono_literals;

// The store against tools/localcloud with its demo library, and faults injected there.
class tst_LibraryLocalCloud : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void demoLibraryLoadsAndSurvivesFaults_data();
    void demoLibraryLoadsAndSurvivesFaults();

private:
    QProcess m_server;
    // Known only after start-up, since the server prints the port it listens on.
    QString m_base;
};

void tst_LibraryLocalCloud::initTestCase() {
    m_server.setProgram(QStringLiteral(KESTAVINE_BINARY_DIR "/tools/localcloud/localcloud"));
    // Freed memory poisoned at once, so a use after free crashes the server here and now.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Freed blocks would otherwise go into the per-thread cache first; with a count of 0 they take
    // the ordinary path, where MALLOC_PERTURB_ overwrites them.
    environment.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.tcache_count=0"));
    environment.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
    // Appended, so options already set for the run stay in force.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":max_free_fill_size=4096"));
    m_server.setProcessEnvironment(environment);
    m_server.setArguments({QStringLiteral("--firestore-seed"), QStringLiteral(KESTAVINE_SOURCE_DIR "/tools/localcloud/demo-library.json")});
    m_server.start();
    QVERIFY(m_server.waitForStarted());
    QTRY_VERIFY(m_server.canReadLine());
    const QByteArray line = m_server.readLine().trimmed(); // "localcloud listening on 127.0.0.1:<port>"
    // Takes the text after the last space, which is host and port.
    m_base = QStringLiteral("http://") + QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1));
}

void tst_LibraryLocalCloud::cleanupTestCase() {
    m_server.kill();
    // kill() does not wait, and a QProcess should not be destroyed while its process still runs.
    m_server.waitForFinished();
}

void tst_LibraryLocalCloud::demoLibraryLoadsAndSurvivesFaults_data() {
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("message");
    // A body that is not the API's JSON becomes the message itself; the empty body in the next row
    // gives a general text with the status instead. The path confines the fault to one collection.
    QTest::newRow("HTML error page") << QByteArray(R"({"status":503,"body":"<html>Service Unavailable</html>","path":"/v1/projects/demo/databases/(default)/documents/artifacts/kestavine-demo/users/demo-user/prompts"})")
                                     << "<html>Service Unavailable</html>";
    QTest::newRow("empty body") << QByteArray(R"({"status":500,"body":"","path":"/v1/projects/demo/databases/(default)/documents/artifacts/kestavine-demo/users/demo-user/skills"})")
                                << "Firestore returned HTTP 500.";
    // 1500 ms against the client's time-out of 500 ms.
    QTest::newRow("slower than the time-out") << QByteArray(R"({"delayMs":1500})") << "The request timed out.";
}

void tst_LibraryLocalCloud::demoLibraryLoadsAndSurvivesFaults() {
    QFETCH(QByteArray, fault);
    QFETCH(QString, message);
    Endpoints endpoints;
    endpoints.firestore = QUrl(m_base);
    // The 45-second timer in virtual time, so no sleep outlives the test.
    auto time = std::make_shared<VirtualTime>();
    LibraryStore store(std::make_shared<FirestoreRESTClient>(endpoints, QStringLiteral("demo"), 500ms),
                       std::make_shared<FakeIDTokenProvider>(), QStringLiteral("kestavine-demo"), QUrl(QStringLiteral("https://k.app")),
                       time, time);
    store.bind(QStringLiteral("demo-user"));
    QTRY_VERIFY(store.syncState->isSynced());
    QCOMPARE(store.categories->size(), 3);
    QCOMPARE(store.categories->first().name, QStringLiteral("Writing"));
    QCOMPARE(store.skills->size(), 2);
    // A copy, so it still holds the loaded prompts when the failed refresh is compared with it.
    const auto prompts = store.prompts.get();
    QVERIFY(prompts.size() >= 6);

    QCOMPARE(EmulatorREST::send("POST", m_base + QStringLiteral("/_fault"), fault).status, 204);
    store.refreshNow();
    QTRY_VERIFY_WITH_TIMEOUT(store.syncState->isError(), 5000);
    QCOMPARE(store.syncState->errorMessage(), message);
    QCOMPARE(store.prompts.get(), prompts);
    QCOMPARE(store.skills->size(), 2);
    store.unbind();
    time->advance(LibraryStore::refreshInterval);

    // The server outlives its own fault: a slow answer written after the client has gone.
    const int delay = QJsonDocument::fromJson(fault).object().value(QStringLiteral("delayMs")).toInt();
    QTest::qWait(delay + 200);
    QCOMPARE(m_server.state(), QProcess::Running);
    QCOMPARE(EmulatorREST::send("GET", m_base + QStringLiteral("/")).status, 200);
}

QTEST_GUILESS_MAIN(tst_LibraryLocalCloud)
#include "tst_LibraryLocalCloud.moc"
