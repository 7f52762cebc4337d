/*
 * Forwards each HTTP request to the upstream server in full and then decides what the client gets:
 * the answer, a closed connection or silence. serve() collects one request and takes the next fate
 * from the script, and forward() sends it on and applies that fate once the answer is in. The
 * upstream has thus handled a request even when its client never hears back.
 */
#include "support/InterruptingProxy.h"

#include <QPointer>
#include <QTcpSocket>

#include <memory>

InterruptingProxy::InterruptingProxy(QUrl upstream, QObject* parent) : QObject(parent), m_upstream(std::move(upstream)) {
    // Port 0 lets the system pick a free port, which base() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = m_server.nextPendingConnection()) serve(client);
    });
}

QUrl InterruptingProxy::base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

void InterruptingProxy::serve(QTcpSocket* client) {
    // A withheld client stays open until it disconnects or the proxy is destroyed.
    client->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QTcpSocket::readyRead, this, [this, client, buffer] {
        *buffer += client->readAll();
        // A request may arrive in pieces, so each read appends to the buffer and looks again from
        // its start.
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0) return;
        // One request per connection: the head, with the connection closed after the answer.
        QByteArrayList lines = buffer->left(end).split('\n');
        qsizetype length = 0;
        QByteArray head;
        for (QByteArray line : lines) {
            line = line.trimmed();
            const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
            // Dropped so that the "Connection: close" added below is the only word on the
            // connection's lifetime.
            if (name == "connection" || name == "proxy-connection" || name == "keep-alive") continue;
            if (name == "content-length") length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            head += line + "\r\n";
        }
        // The 4 is the blank line's "\r\n\r\n": with the head ending at 60 and a length of 10, it
        // waits for 74 bytes.
        if (buffer->size() < end + 4 + length) return;
        const QByteArray request = head + "Connection: close\r\n\r\n" + buffer->mid(end + 4, length);
        const QByteArrayList requestLine = lines.value(0).trimmed().split(' ');
        forwarded.append(requestLine.value(0) + ' ' + requestLine.value(1));
        buffer->clear();
        disconnect(client, &QTcpSocket::readyRead, this, nullptr);
        // Taken when the request is complete, so the script follows that order and not the order
        // of connecting. An empty script relays.
        forward(client, request, script.isEmpty() ? Fate::relay : script.takeFirst());
    });
}

namespace {
// Whether `answer` holds a whole HTTP answer: by its Content-Length, its last chunk, or (with
// neither) only when the server closes.
bool isComplete(const QByteArray& answer) {
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (end < 0) return false;
    const QByteArray head = answer.left(end).toLower();
    // The leading line break ties the match to the start of a header line, so a name that merely
    // ends in "content-length" does not count.
    const qsizetype at = head.indexOf("\ncontent-length:");
    if (at >= 0) {
        // sizeof includes the closing null, hence the 1 taken off: 17 bytes give the 16 characters
        // to skip.
        const qsizetype value = at + qsizetype(sizeof("\ncontent-length:")) - 1;
        const qsizetype lineEnd = head.indexOf('\n', value);
        const qsizetype length = head.mid(value, lineEnd < 0 ? -1 : lineEnd - value).trimmed().toLongLong();
        return answer.size() >= end + 4 + length;
    }
    if (head.contains("\ntransfer-encoding: chunked")) return answer.endsWith("\r\n0\r\n\r\n");
    return false;
}
} // namespace

void InterruptingProxy::forward(QTcpSocket* client, QByteArray request, Fate fate) {
    auto* server = new QTcpSocket(this);
    auto answer = std::make_shared<QByteArray>();
    auto done = std::make_shared<bool>(false);
    // The client may be gone before the answer comes; the pointer is then null, and the answer is
    // still counted.
    QPointer<QTcpSocket> to(client);
    const auto finish = [this, server, answer, done, to, fate] {
        if (*done) return;
        *done = true;
        server->disconnectFromHost();
        server->deleteLater();
        ++answered;
        if (!to) return;
        switch (fate) {
        case Fate::relay:
            to->write(*answer);
            // Closes only after the pending bytes are written.
            to->disconnectFromHost();
            break;
        case Fate::hangUp:
            to->disconnectFromHost();
            break;
        case Fate::withhold:
            break; // the client times out; its socket closes with this proxy
        }
    };
    connect(server, &QTcpSocket::connected, server, [server, request] { server->write(request); });
    connect(server, &QTcpSocket::readyRead, server, [server, answer, finish] {
        *answer += server->readAll();
        if (isComplete(*answer)) finish();
    });
    connect(server, &QTcpSocket::disconnected, server, [server, answer, finish] {
        *answer += server->readAll();
        finish();
    });
    // The upstream address must name its port, since QUrl::port() gives -1 without one.
    server->connectToHost(m_upstream.host(), static_cast<quint16>(m_upstream.port()));
}
