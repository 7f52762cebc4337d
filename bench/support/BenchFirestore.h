#pragma once

#include "Services/Library/FirestoreDocumentClient.h"
#include "Protocols/IDTokenProvider.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QThread>
#include <QUrl>

#include <memory>

// Serves list answers page by page, each decoded on the worker as the REST client decodes them:
// the store's refresh without the network.
class PagedFirestore final : public FirestoreDocumentClient {
public:
    QCoro::Task<QList<FirestoreDocument>> fetchDocuments(QStringList segments, QString idToken) override;
    QCoro::Task<FirestoreDocument> createDocument(QStringList, QString, FirestoreFields, QString) override;
    QCoro::Task<> setDocument(QStringList, FirestoreFields, QString) override;

    QHash<QString, QList<QByteArray>> pages; // by collection
};

class FixedToken final : public IDTokenProvider {
public:
    QCoro::Task<QString> validFirebaseIDToken() override;
};

// An HTTP server on 127.0.0.1, on a thread of its own so that its work is not the main thread's,
// answering GET .../<collection>?...pageToken=page-<n> with that collection's n-th page.
class PageServer {
public:
    explicit PageServer(QHash<QString, QList<QByteArray>> pages);
    ~PageServer();
    QUrl base() const { return m_base; }

private:
    QThread m_thread;
    QUrl m_base;
};
