#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// localcloud's seed: {"accounts": [{"email", "localId", "refreshToken"}],
// "documents": [{"path": "artifacts/app/users/u/prompts/id", "fields": {...}}]}. Read by the
// server and by the tools that show the demo library without it.
namespace SeedFile {

// An account a seed names: the user id the identity service gives an e-mail address (so the
// seed's documents are that user's), and a refresh token it accepts for it from the start.
struct Account {
    QString email;
    QString localID;
    QString refreshToken;
};

// The file's JSON object; none (and why in `error`) when it cannot be read or parsed.
std::optional<QJsonObject> read(const QString& path, QString* error);
// Its accounts that have both an e-mail address and a user id.
QList<Account> accounts(const QJsonObject& seed);

} // namespace SeedFile
