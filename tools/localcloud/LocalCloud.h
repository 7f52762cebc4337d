#pragma once

#include "SeedFile.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>
#include <optional>

// The server and what the route modules share: one injected fault for the next request.
// Faults are set with POST /_fault {"status": 503, "body": "...", "delayMs": 2000, "path": "prefix"}
// and apply once, to the next request whose path starts with "path" (any path when absent).
class LocalCloud : public QObject {
    Q_OBJECT
public:
    struct Fault {
        std::optional<int> status;
        std::optional<QByteArray> body;
        int delayMs = 0;
        QString pathPrefix;
        bool hang = false; // never answer
    };

    explicit LocalCloud(QObject* parent = nullptr);
    QHttpServer& server() { return m_server; }

    // Registers a route whose handler runs unless a fault takes the request.
    using Handler = std::function<QHttpServerResponse(const QHttpServerRequest&)>;
    void route(const QString& pathPattern, QHttpServerRequest::Methods methods, Handler handler);
    // The same for every path under `prefix` (which ends with "/"): the handler reads the rest
    // of the path from the request.
    void routeTree(const QString& prefix, QHttpServerRequest::Methods methods, Handler handler);

    // A JSON answer.
    static QHttpServerResponse json(const QJsonObject& body, QHttpServerResponse::StatusCode status =
                                                                 QHttpServerResponse::StatusCode::Ok);
    // A 302 answer to `location`.
    static QHttpServerResponse redirect(const QString& location);
    // The identity service's error envelope {"error": {"code", "message", "status"}}.
    static QHttpServerResponse identityError(const QString& message, int status = 400);

    // Unsigned JSON Web Tokens ("alg": "none"), as the emulators issue them.
    static QString unsignedJwt(const QJsonObject& claims);
    static std::optional<QJsonObject> jwtClaims(const QString& token);
    static QString randomToken(int length);

    // The accounts of the seed the server started with.
    using SeedAccount = SeedFile::Account;
    QList<SeedAccount> seedAccounts;

    // The Google OAuth client the authorization page accepts.
    QString googleClientID = QStringLiteral("kestavine-local.apps.googleusercontent.com");

    // The base address this server is reachable under ("http://127.0.0.1:<port>").
    QString baseAddress() const { return m_base; }
    void setBaseAddress(QString base) { m_base = std::move(base); }

private:
    std::optional<Fault> takeFault(const QString& path);
    void serve(const QHttpServerRequest& req, QHttpServerResponder&& responder, const Handler& handler);

    QHttpServer m_server;
    std::optional<Fault> m_fault;
    std::vector<std::shared_ptr<QHttpServerResponder>> m_parked;  // requests a "hang" fault holds
    QString m_base;
};

// Route modules; each registers its paths on the server.
void registerGoogleRoutes(LocalCloud& cloud);
void registerIdentityRoutes(LocalCloud& cloud);
void registerFirestoreRoutes(LocalCloud& cloud);
void registerFunctionsRoutes(LocalCloud& cloud);
// Loads Firestore documents from a JSON file: {"documents": [{"path": "...", "fields": {...}}]}.
bool loadFirestoreSeed(const QString& path, QString* error);
// Reads the same file's {"accounts": [{"email", "localId", "refreshToken"}]} into the cloud.
bool loadAccountSeed(const QString& path, LocalCloud& cloud, QString* error);
