#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrl>

class IDTokenProvider;

// Helpers for tests that sign in against the Authentication emulator.
namespace AuthTestSupport {
// An unsigned Google ID token with the given claims added to the usual ones.
QString unsignedGoogleIDToken(const QString& subject, const QString& email, const QString& name);
// "http://<emulator>/<service path prefix>"
QUrl emulatorBase(const QString& prefix);
// The token the provider hands out, or "error: " and the text of its failure.
QString tokenOrError(IDTokenProvider& provider);
// Deletes every account of the emulator's project.
void resetAuthEmulator();
// Disables an account of the emulator.
bool disableEmulatorUser(const QString& localID);
// A blocking HTTP request for test set-up; returns the status (0 on a transport failure).
int request(const QByteArray& method, const QUrl& url, const QByteArray& body = {}, QByteArray* answer = nullptr,
            const QList<std::pair<QByteArray, QByteArray>>& headers = {});
} // namespace AuthTestSupport
