#pragma once

#include "Models/Endpoints.h"
#include "Services/Library/FirestoreDocumentClient.h"
#include "Services/Library/FirestoreRESTError.h"
#include "Utilities/HTTPExchange.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <chrono>
#include <memory>

// Cloud Firestore's REST interface (v1, documents resource) for the "(default)" database.
class FirestoreRESTClient final : public FirestoreDocumentClient {
public:
    static constexpr int pageSize = 500;

    FirestoreRESTClient(Endpoints endpoints, QString projectID,
                        std::chrono::milliseconds timeout = HTTPExchange::transferTimeout);
    ~FirestoreRESTClient() override;

    QCoro::Task<QList<FirestoreDocument>> fetchDocuments(QStringList collectionSegments, QString idToken) override;
    QCoro::Task<FirestoreDocument> createDocument(QStringList collectionSegments, QString documentID,
                                                  FirestoreFields fields, QString idToken) override;
    QCoro::Task<> setDocument(QStringList documentSegments, FirestoreFields fields, QString idToken) override;

    // Segments percent-encoded one by one and joined with "/". A segment that is empty
    // after encoding is kept as it is; one that holds "/" or is "." or ".." would change the
    // path's shape and throws invalidURL.
    static QString encodedPath(const QStringList& segments);
    // The document or collection address; throws invalidURL.
    QUrl documentsURL(const QStringList& segments) const;
    // The message of an error answer: the error object's message, else the body text, else
    // "Firestore returned HTTP <status>.".
    static FirestoreRESTError decodeFirestoreError(const QByteArray& body, int statusCode);

private:
    // Any HTTP answer; throws when there is none.
    QCoro::Task<HTTPExchange::Answer> exchange(QUrl url, QByteArray method, std::optional<FirestoreFields> fields,
                                               QString idToken);
    // The body of a 2xx answer; throws the decoded error otherwise.
    QCoro::Task<QByteArray> send(QUrl url, QByteArray method, std::optional<FirestoreFields> fields, QString idToken);

    Endpoints m_endpoints;
    QString m_projectID;
    std::chrono::milliseconds m_timeout;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
