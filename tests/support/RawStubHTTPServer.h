#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <optional>

// The stub for a peer that breaks HTTP: a raw HTTP/1.1 server on 127.0.0.1 that answers each
// request with the next scripted reply, byte for byte: malformed answers, a connection cut
// mid-body or before the answer, or no answer at all. For well-formed answers by path, use
// PathStubHTTPServer.
class RawStubHTTPServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        QByteArray bytes;   // written as they stand
        bool silent = false; // read the request and never answer
        bool hangUp = false; // read the request and close the connection without a byte
    };
    struct Request {
        QByteArray method;
        QByteArray target; // path and query as sent
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray& name) const;
    };

    explicit RawStubHTTPServer(QObject* parent = nullptr);
    // "http://127.0.0.1:<port>"
    QString base() const;

    void enqueue(Reply reply) { m_replies.append(std::move(reply)); }
    // A complete answer with a Content-Length.
    void enqueue(int status, const QByteArray& body, const QByteArray& contentType = "application/json");
    // Headers promising more body than is sent, then the connection closes.
    void enqueueDroppedBody(int status, const QByteArray& partialBody);
    void enqueueSilence() { enqueue(Reply{{}, true}); }
    void enqueueHangUp() { enqueue(Reply{{}, false, true}); }

    QList<Request> requests;

private:
    void serve(QTcpSocket* socket);
    QTcpServer m_server;
    QList<Reply> m_replies;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
