/*
 * Each request is recorded and then answered with the oldest response queued for its path; the
 * query plays no part in the match. A held response leaves the queue at once and waits beside its
 * responder until release() writes it, so later requests to that path move on to the next
 * response.
 */
#include "support/PathStubHTTPServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>

PathStubHTTPServer::PathStubHTTPServer() {
    // Port 0 lets the system pick a free port, so the base URL can be built only from what
    // listen() returns.
    const quint16 port = listen(QHostAddress::LocalHost, 0);
    m_base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

void PathStubHTTPServer::enqueue(const QString& path, Response response) { m_responses[path].push_back(std::move(response)); }

void PathStubHTTPServer::release() {
    // The list is emptied before anything is written, so a second release() repeats nothing.
    auto held = std::exchange(m_held, {});
    for (auto& [responder, response] : held)
        responder->write(response.body, response.contentType, static_cast<QHttpServerResponder::StatusCode>(response.status));
}

QList<PathStubHTTPServer::Request> PathStubHTTPServer::requestsTo(const QString& path) const {
    QList<Request> out;
    for (const auto& r : requests)
        if (r.url.path() == path) out.append(r);
    return out;
}

bool PathStubHTTPServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    const QByteArray method = request.method() == QHttpServerRequest::Method::Post  ? "POST"
                              : request.method() == QHttpServerRequest::Method::Get ? "GET"
                                                                                     : "OTHER";
    requests.append({method, request.url(), request.value("Content-Type"), request.body()});
    // A responder can be moved but not copied; sharing it lets m_held keep it after this call
    // returns.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    auto& queue = m_responses[request.url().path()];
    // The lookup creates an empty queue for an unknown path, so unknown and used-up paths both end
    // in the 404.
    if (queue.empty()) {
        responder->write(QByteArray("no stub"), "text/plain", QHttpServerResponder::StatusCode::NotFound);
        return true;
    }
    Response response = queue.front();
    queue.pop_front();
    if (response.held) {
        m_held.append({responder, response});
        return true;
    }
    responder->write(response.body, response.contentType, static_cast<QHttpServerResponder::StatusCode>(response.status));
    return true;
}

void PathStubHTTPServer::missingHandler(const QHttpServerRequest&, QTcpSocket*) {}
