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
    // A new document under the id the caller chose (so a resent or retried create cannot make a
    // second one); the document as the server stores it. A document of that id that already
    // exists is the earlier attempt of this create: it is read back and returned.
    virtual QCoro::Task<FirestoreDocument> createDocument(QStringList collectionSegments, QString documentID,
                                                          FirestoreFields fields, QString idToken) = 0;
    // The whole document at the path, created or replaced.
    virtual QCoro::Task<> setDocument(QStringList documentSegments, FirestoreFields fields, QString idToken) = 0;
};
