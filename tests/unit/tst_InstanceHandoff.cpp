#include "System/linux/InstanceHandoff.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstring>
#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A later start, on a thread of its own so this thread's loop can answer it.
std::future<InstanceHandoff::Claim> startAnother(const QString& path) {
    return std::async(std::launch::async, [path] { return InstanceHandoff(path).claim(); });
}

InstanceHandoff::Claim waitFor(std::future<InstanceHandoff::Claim> future) {
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) QTest::qWait(5);
    return future.get();
}

// A Unix socket bound at `path`; listening or not, it never answers.
int boundSocket(const QString& path, bool listening) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = path.toLocal8Bit();
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return -1;
    if (listening) ::listen(fd, 4);
    return fd;
}
} // namespace

// One instance per user: a later start hands over to the running one, which takes it as an
// activation.
class tst_InstanceHandoff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartListensAndLaterStartsHandOver();
    void aStaleSocketIsTakenOver();
    void anInstanceThatDoesNotAnswerStopsTheStart();
    void otherMessagesAreNoActivation_data();
    void otherMessagesAreNoActivation();
    void socketBesideTheSignInHandoff();
};

void tst_InstanceHandoff::firstStartListensAndLaterStartsHandOver() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance"));
    InstanceHandoff running(path);
    QCOMPARE(running.claim(), InstanceHandoff::Claim::first);
    QVERIFY(running.isListening());
    QVERIFY(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
    QVERIFY(!(QFileInfo(path).permissions() & (QFileDevice::WriteOther | QFileDevice::WriteGroup)));
    QSignalSpy activations(&running, &InstanceHandoff::activationRequested);

    for (int start = 1; start <= 3; ++start) {
        QCOMPARE(waitFor(startAnother(path)), InstanceHandoff::Claim::handedOver);
        QTRY_COMPARE(activations.count(), start);
    }
    QVERIFY(running.isListening());
}

void tst_InstanceHandoff::aStaleSocketIsTakenOver() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance"));
    // Left by an instance that died: the file is there, no one listens.
    const int fd = boundSocket(path, false);
    QVERIFY(fd >= 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(path));
    InstanceHandoff start(path);
    QCOMPARE(start.claim(), InstanceHandoff::Claim::first);
    QVERIFY(start.isListening());
    QCOMPARE(waitFor(startAnother(path)), InstanceHandoff::Claim::handedOver);
}

void tst_InstanceHandoff::anInstanceThatDoesNotAnswerStopsTheStart() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance"));
    // A hung instance: it accepts connections into its backlog and never answers. A second
    // tray icon and grab would be worse than no start.
    const int fd = boundSocket(path, true);
    QVERIFY(fd >= 0);
    InstanceHandoff start(path);
    QCOMPARE(start.claim(), InstanceHandoff::Claim::unanswered);
    QVERIFY(!start.isListening());
    ::close(fd);
}

void tst_InstanceHandoff::otherMessagesAreNoActivation_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("another word") << QByteArray("quit\n");
    QTest::newRow("too long") << QByteArray(4096, 'a');
    QTest::newRow("activate without its end") << QByteArray("activate");
    QTest::newRow("activate twice") << QByteArray("activate\nactivate\n");
}

void tst_InstanceHandoff::otherMessagesAreNoActivation() {
    QFETCH(QByteArray, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance"));
    InstanceHandoff running(path);
    QCOMPARE(running.claim(), InstanceHandoff::Claim::first);
    QSignalSpy activations(&running, &InstanceHandoff::activationRequested);
    QLocalSocket client;
    client.connectToServer(path);
    QVERIFY(client.waitForConnected(1000));
    client.write(message);
    client.flush();
    QTest::qWait(200);
    QCOMPARE(activations.count(), 0);
    QVERIFY(!client.readAll().contains("activated"));
    // The instance still serves a real start.
    QCOMPARE(waitFor(startAnother(path)), InstanceHandoff::Claim::handedOver);
    QTRY_COMPARE(activations.count(), 1);
}

void tst_InstanceHandoff::socketBesideTheSignInHandoff() {
    const QString path = InstanceHandoff::defaultSocketPath();
    QVERIFY(path.endsWith(QStringLiteral("/com.kestavine.Kestavine.instance")));
    QCOMPARE(QFileInfo(path).absolutePath(), QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    // Without a private runtime folder, no socket in a shared one: the start runs alone.
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString none = InstanceHandoff::defaultSocketPath();
    InstanceHandoff alone(none);
    const auto claim = alone.claim();
    qputenv("XDG_RUNTIME_DIR", saved);
    QCOMPARE(none, QString());
    QCOMPARE(claim, InstanceHandoff::Claim::first);
}

QTEST_MAIN(tst_InstanceHandoff)
#include "tst_InstanceHandoff.moc"
