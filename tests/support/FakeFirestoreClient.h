#pragma once

#include "Services/Library/FirestoreDocumentClient.h"
#include "Utilities/Sleeper.h"

#include <QHash>
#include <QJsonObject>

#include <chrono>
#include <exception>
#include <memory>

// An in-memory Firestore for store tests: collections keyed by their last path segment, a
// latency spent on the injected sleeper (virtual time), scripted failures, and a call log.
class FakeFirestoreClient : public FirestoreDocumentClient {
public:
    struct Call {
        QString method; // "list", "create", "set"
        QStringList segments;
        QJsonObject fields; // the REST form of what was written
        QString documentID; // of a create
        QString token;
    };

    explicit FakeFirestoreClient(std::shared_ptr<Sleeper> sleeper = nullptr) : m_sleeper(std::move(sleeper)) {}

    QCoro::Task<QList<FirestoreDocument>> fetchDocuments(QStringList collectionSegments, QString idToken) override;
    // A document of the given id that is already there is returned as it is, like the real
    // client reads back an earlier attempt of the same create.
    QCoro::Task<FirestoreDocument> createDocument(QStringList collectionSegments, QString documentID,
                                                  FirestoreFields fields, QString idToken) override;
    QCoro::Task<> setDocument(QStringList documentSegments, FirestoreFields fields, QString idToken) override;

    // A document from its REST JSON form, e.g. {"name": ".../p1", "fields": {...}}.
    static FirestoreDocument document(const QJsonObject& json);
    // A document named <id> whose fields are string values.
    static FirestoreDocument stringDocument(const QString& id, const QList<std::pair<QString, QString>>& fields);

    std::chrono::milliseconds latency{0};       // of every request
    std::chrono::milliseconds createLatency{0}; // added to a create, after the server stored it
    QHash<QString, QList<FirestoreDocument>> collections;
    QHash<QString, std::exception_ptr> listFailures; // by collection, thrown after the latency
    std::exception_ptr writeFailure;
    std::exception_ptr answerLost; // thrown by a create after the document was stored
    QList<Call> calls;
    int callCount(const QString& method) const;

private:
    QCoro::Task<> wait();
    std::shared_ptr<Sleeper> m_sleeper;
};
