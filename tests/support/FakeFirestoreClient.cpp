/*
 * Answers Firestore requests from in-memory collections. Each request is logged first, then waits
 * out the latency, then throws its scripted failure or gives its result. Creates add to the
 * collections that fetches read, whereas sets are only logged.
 */
#include "FakeFirestoreClient.h"

#include <QJsonDocument>

QCoro::Task<> FakeFirestoreClient::wait() {
    // Without a sleeper or a positive latency this finishes at once, and the request does not
    // suspend here.
    if (m_sleeper && latency.count() > 0) co_await m_sleeper->sleep(latency);
}

int FakeFirestoreClient::callCount(const QString& method) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.method == method; }));
}

QCoro::Task<QList<FirestoreDocument>> FakeFirestoreClient::fetchDocuments(QStringList collectionSegments,
                                                                          QString idToken) {
    calls.append({QStringLiteral("list"), collectionSegments, {}, {}, idToken});
    // The segments users, u1, cards give the key "cards", so collections of that name under
    // different users share one list. An empty path gives an empty key.
    const QString collection = collectionSegments.value(collectionSegments.size() - 1);
    co_await wait();
    if (auto failure = listFailures.value(collection)) std::rethrow_exception(failure);
    co_return collections.value(collection);
}

QCoro::Task<FirestoreDocument> FakeFirestoreClient::createDocument(QStringList collectionSegments, QString documentID,
                                                                   FirestoreFields fields, QString idToken) {
    const QJsonObject rest = firestoreFieldsObject(fields);
    calls.append({QStringLiteral("create"), collectionSegments, rest, documentID, idToken});
    co_await wait();
    // Thrown before anything is stored, unlike answerLost below, which plays a write that
    // succeeded but whose reply never arrived.
    if (writeFailure) std::rethrow_exception(writeFailure);
    QList<FirestoreDocument>& collection = collections[collectionSegments.value(collectionSegments.size() - 1)];
    // A retry after a lost answer ends here: it gets the stored document back, adds no duplicate
    // and skips both answerLost and createLatency.
    for (const FirestoreDocument& existing : collection)
        if (FirestoreDocument::documentID(existing) == documentID) co_return existing;
    const QString name = QStringLiteral("projects/demo-test/databases/(default)/documents/") +
                         collectionSegments.join(QLatin1Char('/')) + QLatin1Char('/') + documentID;
    const FirestoreDocument created = document({{QStringLiteral("name"), name}, {QStringLiteral("fields"), rest}});
    collection.append(created);
    if (answerLost) std::rethrow_exception(answerLost);
    // The collection reference must not be used after this sleep, as another request may meanwhile
    // grow the hash and invalidate it. The local copy is returned instead.
    if (m_sleeper && createLatency.count() > 0) co_await m_sleeper->sleep(createLatency);
    co_return created;
}

// Leaves the collections unchanged, so a later fetch does not show these fields; check the logged
// call instead.
QCoro::Task<> FakeFirestoreClient::setDocument(QStringList documentSegments, FirestoreFields fields, QString idToken) {
    calls.append({QStringLiteral("set"), documentSegments, firestoreFieldsObject(fields), {}, idToken});
    co_await wait();
    if (writeFailure) std::rethrow_exception(writeFailure);
}

FirestoreDocument FakeFirestoreClient::document(const QJsonObject& json) {
    return FirestoreDocumentDecoder::decodeDocument(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

FirestoreDocument FakeFirestoreClient::stringDocument(const QString& id, const QList<std::pair<QString, QString>>& fields) {
    QJsonObject rest;
    for (const auto& [name, value] : fields) rest.insert(name, QJsonObject{{QStringLiteral("stringValue"), value}});
    return document({{QStringLiteral("name"), QStringLiteral("projects/demo-test/databases/(default)/documents/c/") + id},
                     {QStringLiteral("fields"), rest}});
}
