/*
 * Sends HTTP requests to the Authentication and Firestore emulators and waits for each answer in a
 * nested event loop, so a test can call these helpers like ordinary functions. The account and
 * document helpers all go through send(), and the Firestore ones build their addresses from
 * firestoreBase() and documentsRoot(). A failed request raises nothing here: send() reports the
 * status, and only readDocument() looks at it.
 */
#include "EmulatorREST.h"

#include "TestSupport.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace EmulatorREST {
// An empty body, or one that is not a JSON object, gives an empty object, so later look-ups yield
// empty values.
QJsonObject Response::json() const { return QJsonDocument::fromJson(body).object(); }

Response send(const QByteArray& method, const QString& url, const QByteArray& body, const QByteArray& bearer) {
    static QNetworkAccessManager* network = new QNetworkAccessManager;
    QNetworkRequest request{QUrl(url)};
    // A stalled transfer is aborted after 30 seconds; that also emits finished, which ends the
    // loop below.
    request.setTransferTimeout(30000);
    if (!body.isEmpty()) request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!bearer.isEmpty()) request.setRawHeader("Authorization", "Bearer " + bearer);
    QNetworkReply* reply = network->sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Response response{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    // The status and body are copied out first, because the reply goes away once control is back
    // in an event loop.
    reply->deleteLater();
    return response;
}

User signUp(const QString& email) {
    const QString url = QStringLiteral("http://") + TestSupport::emulatorHost(QStringLiteral("auth")) +
                        QStringLiteral("/identitytoolkit.googleapis.com/v1/accounts:signUp?key=test-api-key");
    const QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), QStringLiteral("secret123")},
                           {QStringLiteral("returnSecureToken"), true}};
    const QJsonObject answer = send("POST", url, QJsonDocument(body).toJson(QJsonDocument::Compact)).json();
    return {answer.value(QStringLiteral("localId")).toString(), answer.value(QStringLiteral("idToken")).toString()};
}

QString firestoreBase() { return QStringLiteral("http://") + TestSupport::emulatorHost(QStringLiteral("firestore")); }
QString documentsRoot() { return QStringLiteral("projects/demo-test/databases/(default)/documents"); }

void resetFirestore() {
    send("DELETE", firestoreBase() + QStringLiteral("/emulator/v1/") + documentsRoot());
}

// For example, 1200 documents go out as commits of 500, 500 and 200. Each commit is atomic only by
// itself, and an empty list sends nothing.
void seed(const QList<std::pair<QString, QJsonObject>>& documents) {
    for (qsizetype start = 0; start < documents.size(); start += 500) {
        QJsonArray writes;
        for (const auto& [path, fields] : documents.mid(start, 500)) {
            writes.append(QJsonObject{{QStringLiteral("update"),
                                       QJsonObject{{QStringLiteral("name"), documentsRoot() + QLatin1Char('/') + path},
                                                   {QStringLiteral("fields"), fields}}}});
        }
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("writes"), writes}}).toJson(QJsonDocument::Compact);
        // The emulator takes the bearer token "owner" as an administrator, so security rules do
        // not block the write.
        send("POST", firestoreBase() + QStringLiteral("/v1/") + documentsRoot() + QStringLiteral(":commit"), body, "owner");
    }
}

QJsonObject readDocument(const QString& path) {
    const Response r = send("GET", firestoreBase() + QStringLiteral("/v1/") + documentsRoot() + QLatin1Char('/') + path, {}, "owner");
    return r.status == 200 ? r.json() : QJsonObject();
}
QStringList documentIDs(const QString& collectionPath) {
    QStringList ids;
    // A GET on a collection path answers with a "documents" array. A name ending in "/cards/p1"
    // gives "p1"; a failed read gives an empty list.
    for (const QJsonValue& document : readDocument(collectionPath).value(QStringLiteral("documents")).toArray())
        ids.append(document[QStringLiteral("name")].toString().section(QLatin1Char('/'), -1));
    return ids;
}
} // namespace EmulatorREST
