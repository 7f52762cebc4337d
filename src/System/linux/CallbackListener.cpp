/*
 * Listens on the hand-off socket and turns one line from a local peer into a callback for the
 * waiting sign-in. serve() collects a peer's bytes and passes the whole buffer to read() after
 * each arrival; read() decides without changing anything, and serve() then replies, ends the wait
 * and emits the signal. m_wait holds the one expected scheme and state, and listening goes on
 * independently of it.
 */
#include "System/linux/CallbackListener.h"

#include "System/linux/CallbackHandoff.h"
#include "System/linux/LocalPeer.h"

#include <QFileInfo>
#include <QLocalSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

CallbackListener::CallbackListener(QString socketPath, QObject* parent) : QObject(parent), m_path(std::move(socketPath)) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) serve(socket);
    });
}

CallbackListener::~CallbackListener() { close(); }

bool CallbackListener::listen() {
    if (m_server.isListening()) return true;
    if (m_server.listen(m_path)) return true;
    // A socket file left by a crashed instance answers no one; one that answers belongs to a
    // running instance and is left alone.
    QLocalSocket probe;
    probe.connectToServer(m_path);
    if (probe.waitForConnected(int(probeWait.count()))) return false;
    // With no file at the path, the failure has another cause than a leftover socket, so removing
    // one would not help.
    if (!QFileInfo(m_path).exists()) return false;
    QLocalServer::removeServer(m_path);
    return m_server.listen(m_path);
}

void CallbackListener::close() {
    if (m_server.isListening()) m_server.close();
}

bool CallbackListener::beginWait(const QString& callbackScheme, const QString& state) {
    if (m_wait) return false;
    m_wait = Wait{callbackScheme.toLower(), state};
    return true;
}

void CallbackListener::endWait() { m_wait.reset(); }

bool CallbackListener::isWaitedFor(const QString& text) const {
    const QUrl url(text, QUrl::StrictMode);
    if (!m_wait || !url.isValid() || url.scheme().toLower() != m_wait->scheme) return false;
    // Exactly one state, the one the waiting sign-in sent.
    const QStringList states =
        QUrlQuery(url).allQueryItemValues(QStringLiteral("state"), QUrl::FullyDecoded);
    // With "abc" awaited, "state=abc" matches, but "state=abc&state=x" gives two values and is
    // refused, so no choice between them arises.
    return states.size() == 1 && states.first() == m_wait->state;
}

void CallbackListener::serve(QLocalSocket* socket) {
    socket->setParent(this);
    if (!localPeerIsThisUser(socket->socketDescriptor())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto buffer = std::make_shared<QByteArray>();
    // One deadline for the whole exchange: bytes that trickle in do not extend it. The socket is
    // the timer's context, so the timer lapses if the socket is deleted first.
    QTimer::singleShot(peerTimeLimit, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        Reading reading = read(*buffer);
        if (reading.outcome == Reading::Outcome::incomplete) return;
        if (reading.outcome == Reading::Outcome::tooLong) {
            socket->abort();
            return;
        }
        // The answer is written and flushed before the signal, so the peer's reply does not depend
        // on what the receivers do.
        socket->write(QByteArray(reading.reply) + '\n');
        socket->flush();
        socket->disconnectFromServer();
        if (!reading.callback) return;
        // Cleared before the signal so that a receiver can begin another wait at once.
        m_wait.reset();
        Q_EMIT callbackReceived(*reading.callback);
    });
}

CallbackListener::Reading CallbackListener::read(const QByteArray& received) const {
    Reading reading;
    // Checked before looking for the newline, and the newline counts: 16384 bytes in the buffer
    // are still read, 16385 drop the peer.
    if (received.size() > maxCallbackLength) {
        reading.outcome = Reading::Outcome::tooLong;
        return reading;
    }
    const qsizetype end = received.indexOf('\n');
    // The outcome is still the default, incomplete, which makes serve() keep the buffer and wait
    // for more.
    if (end < 0) return reading;
    const QString text = QString::fromUtf8(received.left(end));
    reading.outcome = Reading::Outcome::answered;
    if (isWaitedFor(text)) {
        reading.reply = CallbackHandoff::acceptedReply;
        reading.callback = text;
    } else {
        reading.reply = m_wait ? CallbackHandoff::refusedReply : CallbackHandoff::notWaitingReply;
    }
    return reading;
}
