#include "System/linux/InstanceHandoff.h"

#include "System/linux/CallbackHandoff.h"
#include "System/linux/LocalPeer.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>

namespace {
constexpr int connectWaitMs = 500;
// The running instance answers from its event loop, which may still be starting.
constexpr int answerWaitMs = 5000;
const QByteArray request = "activate\n";
const QByteArray answer = "activated\n";
} // namespace

InstanceHandoff::InstanceHandoff(QString socketPath, QObject* parent) : QObject(parent), m_path(std::move(socketPath)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) serve(socket);
    });
}

InstanceHandoff::~InstanceHandoff() {
    if (m_server.isListening()) m_server.close();
}

QString InstanceHandoff::defaultSocketPath() {
    // Never in a shared folder: without a private runtime folder there is no socket, and the
    // start runs alone.
    const auto callback = CallbackHandoff::socketPath();
    if (!callback) return {};
    return QFileInfo(*callback).absolutePath() + QStringLiteral("/com.kestavine.Kestavine.instance");
}

InstanceHandoff::Claim InstanceHandoff::claim() {
    // Twice: a start that loses the race to listen hands over to the one that won it.
    for (int round = 0; round < 2; ++round) {
        switch (handOver()) {
        case Attempt::handedOver: return Claim::handedOver;
        case Attempt::unanswered: return Claim::unanswered;
        case Attempt::noInstance: break;
        }
        if (m_server.listen(m_path)) return Claim::first;
        if (m_server.serverError() != QAbstractSocket::AddressInUseError) return Claim::first;
        if (round == 0) continue;
        // A socket file that no one answers is left by an instance that died.
        if (QFileInfo::exists(m_path) && QLocalServer::removeServer(m_path) && m_server.listen(m_path)) return Claim::first;
    }
    return Claim::first;
}

InstanceHandoff::Attempt InstanceHandoff::handOver() {
    QLocalSocket socket;
    socket.connectToServer(m_path);
    if (!socket.waitForConnected(connectWaitMs)) return Attempt::noInstance;
    // Another user's socket is no instance of ours; say nothing to it.
    if (!localPeerIsThisUser(socket.socketDescriptor())) return Attempt::noInstance;
    socket.write(request);
    socket.waitForBytesWritten(connectWaitMs);
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(answerWaitMs)) reply += socket.readAll();
    socket.disconnectFromServer();
    return reply == answer ? Attempt::handedOver : Attempt::unanswered;
}

void InstanceHandoff::serve(QLocalSocket* socket) {
    socket->setParent(this);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!localPeerIsThisUser(socket->socketDescriptor())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    QTimer::singleShot(answerWaitMs, socket, [socket] { socket->abort(); });
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        const Request verdict = read(*buffer);
        if (verdict == Request::incomplete) return;
        if (verdict == Request::refused) {
            socket->abort();
            return;
        }
        socket->write(answer);
        socket->flush();
        socket->disconnectFromServer();
        Q_EMIT activationRequested();
    });
}

InstanceHandoff::Request InstanceHandoff::read(const QByteArray& received) {
    if (received.size() > request.size()) return Request::refused;
    if (!received.endsWith('\n')) return Request::incomplete;
    return received == request ? Request::activation : Request::refused;
}
