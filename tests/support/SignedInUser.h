#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// A user signed in to a cloud on 127.0.0.1, as an app started from outside finds one: the
// FirebaseConfig.plist that configures the cloud client with every service at `cloud`, and the
// user's session (valid for an hour) in the desktop's Secret Service, removed when this goes.
class SignedInUser {
public:
    SignedInUser(QString uid, QString project, QString library, QUrl cloud);
    ~SignedInUser();
    SignedInUser(const SignedInUser&) = delete;
    SignedInUser& operator=(const SignedInUser&) = delete;

    // The Secret Service's words when it did not keep the session.
    std::optional<QString> storeError() const { return m_storeError; }
    QByteArray configurationList() const;
    // The URL path of the user's library collections, ending in "/".
    QString documentsPath() const;

private:
    QString m_uid;
    QString m_project;
    QString m_library;
    QUrl m_cloud;
    std::optional<QString> m_storeError;
};
