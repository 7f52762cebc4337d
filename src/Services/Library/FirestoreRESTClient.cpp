#include "Services/Library/FirestoreRESTClient.h"

#include "Services/Library/CloudProjectID.h"
#include "Utilities/HTTPExchange.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

FirestoreRESTClient::FirestoreRESTClient(Endpoints endpoints, QString projectID, std::chrono::milliseconds timeout,
                                         std::shared_ptr<Worker> worker)
    : m_endpoints(std::move(endpoints)), m_projectID(std::move(projectID)), m_timeout(timeout),
      m_worker(std::move(worker)), m_network(std::make_unique<QNetworkAccessManager>()) {}

FirestoreRESTClient::~FirestoreRESTClient() = default;

QString FirestoreRESTClient::encodedPath(const QStringList& segments) {
    // The URL-path character set less "/", which must not add a level.
    static const QByteArray kept = QByteArrayLiteral("!$&'()*+,;=:@");
    QStringList encoded;
    encoded.reserve(segments.size());
    for (const QString& segment : segments) {
        if (segment.contains(QLatin1Char('/')) || segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw FirestoreRESTError::invalidURL();
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(segment, kept)));
    }
    return encoded.join(QLatin1Char('/'));
}

QUrl FirestoreRESTClient::documentsURL(const QStringList& segments) const {
    if (!CloudProjectID::isValid(m_projectID)) throw FirestoreRESTError::invalidURL();
    const QUrl url = Endpoints::url(m_endpoints.firestore, QStringLiteral("/v1/projects/") + m_projectID +
                                                               QStringLiteral("/databases/(default)/documents/") +
                                                               encodedPath(segments));
    if (!url.isValid() || url.host().isEmpty()) throw FirestoreRESTError::invalidURL();
    return url;
}

FirestoreRESTError FirestoreRESTClient::decodeFirestoreError(const QByteArray& body, int statusCode) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue message = document.object().value(QLatin1String("error")).toObject().value(QLatin1String("message"));
    if (document.isObject() && message.isString()) return FirestoreRESTError::apiError(message.toString());
    if (auto text = HTTPExchange::strictUtf8(body)) return FirestoreRESTError::apiError(*text);
    return FirestoreRESTError::apiError(QStringLiteral("Firestore returned HTTP %1.").arg(statusCode));
}

QCoro::Task<QByteArray> FirestoreRESTClient::send(QUrl url, QByteArray method, std::optional<FirestoreFields> fields,
                                                  QString idToken) {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + idToken.toUtf8());
    QByteArray body;
    if (fields) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        body = QJsonDocument(QJsonObject{{QStringLiteral("fields"), firestoreFieldsObject(*fields)}})
                   .toJson(QJsonDocument::Compact);
    }
    const auto answer = co_await HTTPExchange::send(*m_network, request, method, body, m_timeout);
    if (!answer) throw FirestoreRESTError::invalidResponse();
    if (answer->statusCode < 200 || answer->statusCode > 299) throw decodeFirestoreError(answer->body, answer->statusCode);
    co_return answer->body;
}

QCoro::Task<QList<FirestoreDocument>> FirestoreRESTClient::fetchDocuments(QStringList collectionSegments,
                                                                          QString idToken) {
    const QUrl base = documentsURL(collectionSegments);
    const std::shared_ptr<Worker> worker = m_worker;
    QList<FirestoreDocument> documents;
    QString pageToken;
    QSet<QString> seenTokens;
    // Every page, so that a large library is never shown cut short.
    for (;;) {
        QUrl url = base;
        QString query = QStringLiteral("pageSize=%1").arg(pageSize);
        if (!pageToken.isEmpty())
            query += QStringLiteral("&pageToken=") + QString::fromLatin1(QUrl::toPercentEncoding(pageToken));
        url.setQuery(query);
        QByteArray body = co_await send(url, "GET", std::nullopt, idToken);
        // A page can be megabytes: it is parsed off the main thread.
        auto decode = [answer = std::move(body)]() mutable {
            const QByteArray local = std::move(answer);
            return FirestoreDocumentDecoder::decodePage(local);
        };
        QCoro::Task<FirestoreDocumentPage> decoding = runOnWorker(worker, std::move(decode));
        FirestoreDocumentPage page = co_await decoding;
        if (documents.isEmpty()) documents = std::move(page.documents);
        else documents.append(std::move(page.documents));
        if (page.nextPageToken.isEmpty()) break;
        // A server that hands out a token twice would keep us listing forever.
        if (seenTokens.contains(page.nextPageToken)) throw FirestoreRESTError::invalidPayload();
        seenTokens.insert(page.nextPageToken);
        pageToken = page.nextPageToken;
    }
    co_return documents;
}

QCoro::Task<FirestoreDocument> FirestoreRESTClient::createDocument(QStringList collectionSegments, FirestoreFields fields,
                                                                   QString idToken) {
    const QUrl url = documentsURL(collectionSegments);
    const QByteArray body = co_await send(url, "POST", std::move(fields), idToken);
    co_return FirestoreDocumentDecoder::decodeDocument(body);
}

QCoro::Task<> FirestoreRESTClient::setDocument(QStringList documentSegments, FirestoreFields fields, QString idToken) {
    const QUrl url = documentsURL(documentSegments);
    co_await send(url, "PATCH", std::move(fields), idToken);
}
