/*
 * Feeds prepared JSON pages to library code by two routes. PagedFirestore hands them straight to
 * the page decoder on a worker, while PageServer sends them over loopback HTTP from its own
 * thread, one PageConnection per socket. Both find pages by the last path segment and answer an
 * unknown collection with an empty JSON object.
 */
#include "BenchFirestore.h"

#include "Utilities/Worker.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <future>

QCoro::Task<QList<FirestoreDocument>> PagedFirestore::fetchDocuments(QStringList segments, QString) {
    const QList<QByteArray> answer = pages.value(segments.value(segments.size() - 1), {QByteArrayLiteral("{}")});
    QList<FirestoreDocument> documents;
    for (const QByteArray& page : answer) {
        // The lambda holds its own copy of the page for the worker. Each decode is awaited before
        // the next begins, so documents keep page order.
        auto decode = [page] { return FirestoreDocumentDecoder::decodePage(page); };
        QCoro::Task<FirestoreDocumentPage> decoding = runOnWorker(Worker::system(), std::move(decode));
        FirestoreDocumentPage decoded = co_await decoding;
        documents.append(std::move(decoded.documents));
    }
    co_return documents;
}

QCoro::Task<FirestoreDocument> PagedFirestore::createDocument(QStringList, QString, FirestoreFields, QString) { co_return {}; }
QCoro::Task<> PagedFirestore::setDocument(QStringList, FirestoreFields, QString) { co_return; }

QCoro::Task<QString> FixedToken::validFirebaseIDToken() { co_return QStringLiteral("token"); }

namespace {
// Answers each request of a connection in turn (keep-alive), GET only.
class PageConnection final : public QObject {
public:
    PageConnection(QTcpSocket* socket, const QHash<QString, QList<QByteArray>>* pages) : m_socket(socket), m_pages(pages) {
        connect(socket, &QTcpSocket::readyRead, this, [this] { serve(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The socket owns this object, so m_socket stays valid here and both go once the peer
        // disconnects.
        setParent(socket);
    }

private:
    void serve() {
        m_buffer += m_socket->readAll();
        // One read may bring several requests or part of one; an unfinished head stays in m_buffer
        // until more arrives.
        for (qsizetype end; (end = m_buffer.indexOf("\r\n\r\n")) >= 0;) {
            const QByteArray head = m_buffer.left(end);
            m_buffer.remove(0, end + 4);
            const QUrl url(QString::fromLatin1(head.split(' ').value(1)));
            const QString collection = url.path().section(QLatin1Char('/'), -1);
            const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("pageToken"));
            const QList<QByteArray> pages = m_pages->value(collection, {QByteArrayLiteral("{}")});
            // Pages count from zero: no token gives page 0, "page-2" gives index 2, and an index
            // past the end gives an empty object.
            const QByteArray body = pages.value(token.isEmpty() ? 0 : token.mid(5).toInt(), QByteArrayLiteral("{}"));
            // One write: a head sent apart from its body waits for the peer's delayed acknowledgement.
            m_socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }
    QTcpSocket* m_socket;
    const QHash<QString, QList<QByteArray>>* m_pages;
    QByteArray m_buffer;
};
} // namespace

PageServer::PageServer(QHash<QString, QList<QByteArray>> pages) {
    std::promise<QUrl> listening;
    auto address = listening.get_future();
    auto* server = new QTcpServer;
    server->moveToThread(&m_thread);
    // Runs on the new thread, so the server's sockets belong there. Capturing the local promise by
    // reference holds because the constructor waits below until it is set.
    QObject::connect(&m_thread, &QThread::started, server, [server, pages = std::move(pages), &listening]() mutable {
        auto* held = new QHash<QString, QList<QByteArray>>(std::move(pages));
        QObject::connect(server, &QObject::destroyed, [held] { delete held; });
        QObject::connect(server, &QTcpServer::newConnection, server, [server, held] {
            while (QTcpSocket* socket = server->nextPendingConnection()) new PageConnection(socket, held);
        });
        server->listen(QHostAddress::LocalHost);
        // The system picks the port, so it can be read only after listen.
        listening.set_value(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server->serverPort())));
    });
    QObject::connect(&m_thread, &QThread::finished, server, &QObject::deleteLater);
    m_thread.start();
    m_base = address.get();
}

PageServer::~PageServer() {
    // The thread must have ended before m_thread is destroyed.
    m_thread.quit();
    m_thread.wait();
}
