/*
 * Talks to Firestore over HTTP: it builds document addresses, sends requests with the bearer token
 * and hands the bodies to the decoder. Listing and replacing go through send(), which turns any
 * status outside 2xx into an error. Creating starts with exchange() instead, since it has to look
 * at the status itself before deciding whether a refusal is really a failure.
 */
#include "Services/Library/FirestoreRESTClient.h"

#include "Services/Library/CloudProjectID.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {
// Firestore's answer to a create whose id is taken: HTTP 409 with the status ALREADY_EXISTS
// (409 alone may also be ABORTED, a contention that did not write).
bool isAlreadyExists(const HTTPExchange::Answer& answer) {
    if (answer.statusCode != 409) return false;
    // A body that is not JSON gives an empty object, and the chain then ends in an empty string.
    // Such a 409 counts as an ordinary error.
    const QJsonValue status =
        QJsonDocument::fromJson(answer.body).object().value(QLatin1String("error")).toObject().value(QLatin1String("status"));
    return status.toString() == QLatin1String("ALREADY_EXISTS");
}
} // namespace

FirestoreRESTClient::FirestoreRESTClient(Endpoints endpoints, QString projectID, std::chrono::milliseconds timeout)
    : m_endpoints(std::move(endpoints)), m_projectID(std::move(projectID)), m_timeout(timeout),
      m_network(std::make_unique<QNetworkAccessManager>()) {}

FirestoreRESTClient::~FirestoreRESTClient() = default;

QString FirestoreRESTClient::encodedPath(const QStringList& segments) {
    // The URL-path character set less "/", which must not add a level.
    static const QByteArray kept = QByteArrayLiteral("!$&'()*+,;=:@");
    QStringList encoded;
    encoded.reserve(segments.size());
    for (const QString& segment : segments) {
        // Checked on the raw segment, because percent-encoding leaves dots alone and ".." would
        // still read as a step up the path. An ordinary segment is only encoded: {"users", "a b"}
        // gives "users/a%20b".
        if (segment.contains(QLatin1Char('/')) || segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw FirestoreRESTError::invalidURL();
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(segment, kept)));
    }
    return encoded.join(QLatin1Char('/'));
}

QUrl FirestoreRESTClient::documentsURL(const QStringList& segments) const {
    // The project id goes into the path without encoding, unlike the segments, so it has to pass
    // this check first.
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
    // The string check matters: without it, an error object that lacks a message would give an
    // empty text instead of falling through to the body.
    if (document.isObject() && message.isString()) return FirestoreRESTError::apiError(message.toString());
    if (auto text = HTTPExchange::strictUtf8(body)) return FirestoreRESTError::apiError(*text);
    return FirestoreRESTError::apiError(QStringLiteral("Firestore returned HTTP %1.").arg(statusCode));
}

QCoro::Task<HTTPExchange::Answer> FirestoreRESTClient::exchange(QUrl url, QByteArray method,
                                                                std::optional<FirestoreFields> fields, QString idToken) {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + idToken.toUtf8());
    QByteArray body;
    // Without fields the request has neither a body nor a content type, as for the GETs. An empty
    // but present map still sends {"fields":{}}.
    if (fields) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        body = QJsonDocument(QJsonObject{{QStringLiteral("fields"), firestoreFieldsObject(*fields)}})
                   .toJson(QJsonDocument::Compact);
    }
    const auto answer = co_await HTTPExchange::send(*m_network, request, method, body, m_timeout);
    // Only a missing answer throws here. Error statuses are returned, so that createDocument() can
    // tell a taken id from other failures.
    if (!answer) throw FirestoreRESTError::invalidResponse();
    co_return *answer;
}

QCoro::Task<QByteArray> FirestoreRESTClient::send(QUrl url, QByteArray method, std::optional<FirestoreFields> fields,
                                                  QString idToken) {
    const HTTPExchange::Answer answer = co_await exchange(std::move(url), std::move(method), std::move(fields),
                                                          std::move(idToken));
    if (answer.statusCode < 200 || answer.statusCode > 299) throw decodeFirestoreError(answer.body, answer.statusCode);
    co_return answer.body;
}

QCoro::Task<QList<FirestoreDocument>> FirestoreRESTClient::fetchDocuments(QStringList collectionSegments,
                                                                          QString idToken) {
    const QUrl base = documentsURL(collectionSegments);
    QList<FirestoreDocument> documents;
    QString pageToken;
    QSet<QString> seenTokens;
    // Every page, so that a large library is never shown cut short.
    for (;;) {
        // Each round starts again from the bare address, so the query carries the token of this
        // page alone.
        QUrl url = base;
        QString query = QStringLiteral("pageSize=%1").arg(pageSize);
        // The token is opaque text; encoding it keeps a "&", "=" or "+" inside it from being read
        // as query syntax.
        if (!pageToken.isEmpty())
            query += QStringLiteral("&pageToken=") + QString::fromLatin1(QUrl::toPercentEncoding(pageToken));
        url.setQuery(query);
        const QByteArray body = co_await send(url, "GET", std::nullopt, idToken);
        FirestoreDocumentPage page = FirestoreDocumentDecoder::decodePage(body);
        if (documents.isEmpty()) documents = std::move(page.documents);
        else documents.append(std::move(page.documents));
        // The missing token ends the listing, not a short or empty page. With full pages of 500,
        // 1200 documents take three requests: 500, 500 and 200.
        if (page.nextPageToken.isEmpty()) break;
        // A server that hands out a token twice would keep us listing forever.
        if (seenTokens.contains(page.nextPageToken)) throw FirestoreRESTError::invalidPayload();
        seenTokens.insert(page.nextPageToken);
        pageToken = page.nextPageToken;
    }
    co_return documents;
}

QCoro::Task<FirestoreDocument> FirestoreRESTClient::createDocument(QStringList collectionSegments, QString documentID,
                                                                   FirestoreFields fields, QString idToken) {
    // An empty id would let the server choose one, and a resend would make a second document.
    if (documentID.isEmpty()) throw FirestoreRESTError::invalidURL();
    QUrl url = documentsURL(collectionSegments);
    // Built before the POST although it is needed only after a 409: an id that holds "/" or is
    // ".." throws here, before anything has been written.
    const QUrl documentURL = documentsURL(collectionSegments + QStringList{documentID});
    url.setQuery(QStringLiteral("documentId=") + QString::fromLatin1(QUrl::toPercentEncoding(documentID)));
    const HTTPExchange::Answer answer = co_await exchange(url, "POST", std::move(fields), idToken);
    if (answer.statusCode >= 200 && answer.statusCode <= 299) co_return FirestoreDocumentDecoder::decodeDocument(answer.body);
    // Any other refusal is final. Only ALREADY_EXISTS goes on to the read below, which returns the
    // stored fields, not the ones passed in this time.
    if (!isAlreadyExists(answer)) throw decodeFirestoreError(answer.body, answer.statusCode);
    // Qt resent the request after a dropped connection, or the caller retried a create whose
    // answer was lost: the document is there, so this create is done.
    const QByteArray stored = co_await send(documentURL, "GET", std::nullopt, idToken);
    co_return FirestoreDocumentDecoder::decodeDocument(stored);
}

QCoro::Task<> FirestoreRESTClient::setDocument(QStringList documentSegments, FirestoreFields fields, QString idToken) {
    const QUrl url = documentsURL(documentSegments);
    // The address carries no update mask, so Firestore replaces the whole document, dropping
    // fields that are not sent, and creates it if it is not there.
    co_await send(url, "PATCH", std::move(fields), idToken);
}
