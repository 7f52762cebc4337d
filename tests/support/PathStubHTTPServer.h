#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QHttpServerResponder>
#include <QList>
#include <QUrl>

#include <deque>
#include <memory>

// The stub for a peer that speaks proper HTTP: an HTTP server on 127.0.0.1 that answers each
// path from a queue of scripted responses (404 when none is left) and records every request. A
// response marked `held` waits until release() is called. For broken HTTP, use RawStubHTTPServer.
class PathStubHTTPServer final : public QAbstractHttpServer {
public:
    struct Request {
        QByteArray method;
        QUrl url;
        QByteArray contentType;
        QByteArray body;
    };
    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        bool held = false;
    };

    PathStubHTTPServer();
    QUrl baseURL() const { return m_base; }

    // Answers the next request to `path` (the URL path, without query).
    void enqueue(const QString& path, Response response);
    void enqueueJson(const QString& path, const QByteArray& json, int status = 200) { enqueue(path, {status, json}); }
    // Sends every held response.
    void release();

    QList<Request> requests;
    QList<Request> requestsTo(const QString& path) const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    QUrl m_base;
    QHash<QString, std::deque<Response>> m_responses;
    QList<std::pair<std::shared_ptr<QHttpServerResponder>, Response>> m_held;
};
