/*
 * Reads a seed file into a JSON object and picks its usable accounts out of it. The two steps are
 * separate so that a caller can also take other parts, such as the documents, from the same
 * object.
 */
#include "SeedFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace SeedFile {

std::optional<QJsonObject> read(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument seed = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return std::nullopt;
    }
    // Valid JSON whose root is not an object gives an empty object, not an error.
    return seed.object();
}

QList<Account> accounts(const QJsonObject& seed) {
    QList<Account> found;
    for (const QJsonValue& entry : seed.value(QStringLiteral("accounts")).toArray()) {
        const QJsonObject account = entry.toObject();
        // The values are matched to the fields of Account by position, so their order must follow
        // the struct. The refresh token may be empty.
        Account seeded{account.value(QStringLiteral("email")).toString(), account.value(QStringLiteral("localId")).toString(),
                       account.value(QStringLiteral("refreshToken")).toString()};
        if (seeded.email.isEmpty() || seeded.localID.isEmpty()) continue;
        found.append(seeded);
    }
    return found;
}

} // namespace SeedFile
