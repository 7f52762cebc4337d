/*
 * Bytes from each connection gather in a buffer of their own until serve() finds a whole request,
 * which it records and answers with the next scripted reply. Replies are used in the order
 * requests become complete, whatever their path or connection. A connection carries one answer and
 * is then closed, unless the reply is silent.
 */
#include "RawStubHTTPServer.h"

#include <QTcpSocket>

QByteArray RawStubHTTPServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        // The first match wins, and an absent header gives the same empty value as a blank one.
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

RawStubHTTPServer::RawStubHTTPServer(QObject* parent) : QObject(parent) {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so they are taken until none is
        // left.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            // Buffers are keyed by address, which a later socket may reuse; removing the entry
            // keeps old bytes out of its request.
            connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString RawStubHTTPServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

void RawStubHTTPServer::enqueue(int status, const QByteArray& body, const QByteArray& contentType) {
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
    if (!contentType.isEmpty()) bytes += "Content-Type: " + contentType + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    enqueue(Reply{bytes});
}

void RawStubHTTPServer::enqueueDroppedBody(int status, const QByteArray& partialBody) {
    // A partial body of 10 bytes is announced as 1010, so the client is still waiting for 1000
    // when the connection closes.
    enqueue(Reply{"HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Type: application/json\r\n"
                  "Content-Length: " + QByteArray::number(partialBody.size() + 1000) + "\r\n\r\n" + partialBody});
}

void RawStubHTTPServer::serve(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // A request may arrive in pieces; what has come stays in the buffer for the next readyRead.
    if (end < 0) return;
    Request request;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0) continue;
        const QByteArray key = lines[i].left(colon).trimmed(), value = lines[i].mid(colon + 1).trimmed();
        request.headers.append({key, value});
        if (key.compare("content-length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
    }
    // The 4 is the blank line's "\r\n\r\n": with the head ending at 100 and a length of 20, the
    // request is whole at 124 bytes. Without a Content-Length the body counts as empty.
    if (buffer.size() < end + 4 + length) return;
    request.body = buffer.mid(end + 4, length);
    buffer.clear();
    requests.append(request);
    const Reply reply = m_replies.isEmpty() ? Reply{"HTTP/1.1 500 Unscripted\r\nContent-Length: 0\r\n\r\n"}
                                            : m_replies.takeFirst();
    // The socket stays open, so the client waits until its own timeout.
    if (reply.silent) return;
    if (reply.hangUp) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(reply.bytes);
    socket->flush();
    socket->disconnectFromHost();
}
