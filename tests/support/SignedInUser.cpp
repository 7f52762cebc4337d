/*
 * The constructor stores a session under the key that AuthService reads, and the destructor
 * removes it, so the app has to run while this object lives. The configuration and the documents
 * path are built from the same ids as the session, which keeps what the app asks for in step with
 * what a test serves.
 */
#include "support/SignedInUser.h"

#include "Services/Account/AuthService.h"
#include "Services/Account/StoredAuthSession.h"
#include "System/linux/KeychainSecureStore.h"
#include "support/AwaitTask.h"

#include <QDateTime>

#include <utility>

SignedInUser::SignedInUser(QString uid, QString project, QString library, QUrl cloud)
    : m_uid(std::move(uid)), m_project(std::move(project)), m_library(std::move(library)), m_cloud(std::move(cloud)) {
    StoredAuthSession session;
    session.uid = m_uid;
    session.email = m_uid + QStringLiteral("@example.com");
    // The tokens follow from the uid: "ada" gets "ada-id-token" and "ada-refresh-token", so a test
    // can predict them.
    session.firebaseIDToken = m_uid + QStringLiteral("-id-token");
    session.refreshToken = m_uid + QStringLiteral("-refresh-token");
    session.expiresAt = QDateTime::currentDateTimeUtc().addSecs(3600);
    KeychainSecureStore store;
    // A failed write does not stop construction; the caller has to look at storeError() before
    // relying on the session.
    m_storeError = TestSupport::await(store.write(AuthService::storageKey, session.toJsonBytes()));
}

SignedInUser::~SignedInUser() {
    KeychainSecureStore store;
    TestSupport::await(store.remove(AuthService::storageKey));
}

QByteArray SignedInUser::configurationList() const {
    const QString base = m_cloud.toString();
    QString body;
    // All four endpoints get the same base, so one local server receives every kind of call.
    // Values are escaped because a bare "&" or "<" would break the XML.
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, QString>>{
             {"API_KEY", m_project + QStringLiteral("-key")},
             {"PROJECT_ID", m_project},
             {"GOOGLE_APP_ID", QStringLiteral("1:2:web:3")},
             {"CLIENT_ID", m_project + QStringLiteral(".apps.googleusercontent.com")},
             {"REVERSED_CLIENT_ID", QStringLiteral("com.googleusercontent.apps.") + m_project},
             {"LOGICAL_LIBRARY_APP_ID", m_library},
             {"ENDPOINT_FIRESTORE", base},
             {"ENDPOINT_SECURE_TOKEN", base},
             {"ENDPOINT_IDENTITY", base},
             {"ENDPOINT_FUNCTIONS", base}})
        body += QStringLiteral("<key>%1</key><string>%2</string>").arg(QLatin1String(key), value.toHtmlEscaped());
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n").toUtf8();
}

QString SignedInUser::documentsPath() const {
    // Project "demo", library "lib" and uid "ada" give
    // "/v1/projects/demo/databases/(default)/documents/artifacts/lib/users/ada/".
    return QStringLiteral("/v1/projects/%1/databases/(default)/documents/artifacts/%2/users/%3/").arg(m_project, m_library, m_uid);
}
