#include "System/linux/CallbackHandoff.h"

#include "System/linux/LocalPeer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

namespace {
constexpr qsizetype maxCallbackLength = 16 * 1024;

std::optional<QString> callbackArgument(int argc, char** argv) {
    if (argc != 2 || !argv[1] || argv[1][0] == '-') return std::nullopt;
    const QString text = QString::fromLocal8Bit(argv[1]);
    const QUrl url(text, QUrl::StrictMode);
    // A one-letter scheme would be a drive-like path, not a callback.
    if (!url.isValid() || url.scheme().size() < 2) return std::nullopt;
    return text;
}
} // namespace

QString CallbackHandoff::socketPath() {
    // RuntimeLocation checks that the directory is this user's and 0700.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QStringLiteral("/tmp");
    return dir + QStringLiteral("/com.kestavine.Kestavine.callback");
}

std::optional<int> CallbackHandoff::handOffIfRequested(int argc, char** argv) {
    const auto url = callbackArgument(argc, argv);
    if (!url) return std::nullopt;
    QCoreApplication app(argc, argv);
    return sendCallback(*url, socketPath());
}

int CallbackHandoff::sendCallback(const QString& url, const QString& path) {
    QTextStream err(stderr);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(3000)) {
        err << "Kestavine isn't running, so this sign-in can't be completed. Start Kestavine and sign in again."
            << Qt::endl;
        return 1;
    }
    socket.write(url.toUtf8() + '\n');
    socket.waitForBytesWritten(3000);
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(5000)) reply += socket.readAll();
    socket.disconnectFromServer();
    if (reply.trimmed() == "accepted") return 0;
    err << "Kestavine isn't waiting for this sign-in. Start the sign-in again from Kestavine." << Qt::endl;
    return 1;
}

CallbackListener::CallbackListener(QString callbackScheme, QString socketPath, QObject* parent)
    : QObject(parent), m_scheme(callbackScheme.toLower()), m_path(std::move(socketPath)) {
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
    if (probe.waitForConnected(500)) return false;
    if (!QFileInfo(m_path).exists()) return false;
    QLocalServer::removeServer(m_path);
    return m_server.listen(m_path);
}

void CallbackListener::close() {
    if (m_server.isListening()) m_server.close();
}

void CallbackListener::serve(QLocalSocket* socket) {
    socket->setParent(this);
    if (!localPeerIsThisUser(socket->socketDescriptor())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    auto buffer = std::make_shared<QByteArray>();
    QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        if (buffer->size() > maxCallbackLength) {
            socket->abort();
            return;
        }
        const qsizetype end = buffer->indexOf('\n');
        if (end < 0) return;
        const QString text = QString::fromUtf8(buffer->left(end));
        const QUrl url(text, QUrl::StrictMode);
        const bool ours = url.isValid() && url.scheme().toLower() == m_scheme;
        socket->write(ours ? "accepted\n" : "ignored\n");
        socket->flush();
        socket->disconnectFromServer();
        if (ours) Q_EMIT callbackReceived(text);
    });
}
