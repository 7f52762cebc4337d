#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Plain blocking calls to the emulators for test set-up and read-back (never for the behaviour
// under test): signing users up, resetting and seeding Firestore, reading documents as admin.
namespace EmulatorREST {
struct Response {
    int status = 0;
    QByteArray body;
    QJsonObject json() const;
};

Response send(const QByteArray& method, const QString& url, const QByteArray& body = {}, const QByteArray& bearer = {});

struct User {
    QString uid;
    QString idToken;
};
// A new e-mail account in the Authentication emulator.
User signUp(const QString& email);

QString firestoreBase(); // "http://127.0.0.1:8085"
QString documentsRoot(); // "projects/demo-test/databases/(default)/documents"
// Deletes every document.
void resetFirestore();
// Writes documents as admin, in commits of at most 500: path relative to the root, REST fields.
void seed(const QList<std::pair<QString, QJsonObject>>& documents);
// A document read as admin; empty when missing.
QJsonObject readDocument(const QString& path);
// The ids of a collection's documents, read as admin (the first page: at most 150).
QStringList documentIDs(const QString& collectionPath);
} // namespace EmulatorREST
