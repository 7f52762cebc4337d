#pragma once

#include "Services/Library/FirestoreDocument.h"
#include "Services/Library/FirestoreFieldValue.h"

#include <QCoroTask>
#include <QStringList>

// The three Firestore document operations the library store uses. Paths are given as segments;
// every call carries the caller's bearer token and throws on failure.
class FirestoreDocumentClient {
public:
    virtual ~FirestoreDocumentClient() = default;
    // Every document of the collection, in the server's order, across all pages.
    virtual QCoro::Task<QList<FirestoreDocument>> fetchDocuments(QStringList collectionSegments, QString idToken) = 0;
    // A new document with a server-assigned id; the document as the server returns it.
    virtual QCoro::Task<FirestoreDocument> createDocument(QStringList collectionSegments, FirestoreFields fields,
                                                          QString idToken) = 0;
    // The whole document at the path, created or replaced.
    virtual QCoro::Task<> setDocument(QStringList documentSegments, FirestoreFields fields, QString idToken) = 0;
};
