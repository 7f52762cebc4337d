/*
 * Builds the demo library straight from a seed file, with no server running. The seed's first
 * usable account becomes the signed-in user, and that user's categories, prompts and skills go
 * through the Firestore page decoder before LibraryStore maps them into lists.
 */
#include "DemoLibrary.h"

#include "SeedFile.h"

#include "Services/Library/FirestoreDocument.h"
#include "Services/Library/LibraryOrdering.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// The user's documents of one collection ("artifacts/<app>/users/<uid>/<collection>/<id>") as
// the server's answer to listing it.
QList<FirestoreDocument> collection(const QJsonObject& seed, const QString& uid, const QString& name) {
    QJsonArray documents;
    for (const QJsonValue& entry : seed.value(QStringLiteral("documents")).toArray()) {
        const QJsonObject document = entry.toObject();
        const QString path = document.value(QStringLiteral("path")).toString();
        const QStringList pieces = path.split(QLatin1Char('/'));
        const qsizetype n = pieces.size();
        // Counted from the end, so what stands before "users" does not matter.
        // "artifacts/app/users/u/prompts/id" has 6 pieces: piece 2 is "users", piece 3 the user
        // and piece 4 the collection. Deeper or shallower documents are skipped.
        if (n < 4 || pieces[n - 4] != QLatin1String("users") || pieces[n - 3] != uid || pieces[n - 2] != name) continue;
        documents.append(QJsonObject{
            {QStringLiteral("name"), QStringLiteral("projects/demo/databases/(default)/documents/") + path},
            {QStringLiteral("fields"), document.value(QStringLiteral("fields"))}});
    }
    // Written out as JSON bytes because the decoder takes a server answer, not objects.
    const QByteArray answer = QJsonDocument(QJsonObject{{QStringLiteral("documents"), documents}}).toJson(QJsonDocument::Compact);
    return FirestoreDocumentDecoder::decodePage(answer).documents;
}
} // namespace

std::optional<DemoLibrary> DemoLibrary::read(const QString& seedPath, QString* error) {
    const auto seed = SeedFile::read(seedPath, error);
    if (!seed) return std::nullopt;
    const QList<SeedFile::Account> accounts = SeedFile::accounts(*seed);
    // Also reached when the seed has accounts but each lacks an e-mail address or a user id.
    if (accounts.isEmpty()) {
        *error = QStringLiteral("the seed names no account");
        return std::nullopt;
    }
    const SeedFile::Account& account = accounts.first();
    DemoLibrary library;
    library.user = KestavineUserSession{account.localID, account.email, std::nullopt, std::nullopt};
    library.lists = LibraryStore::mapLoaded(LibraryOrdering(), {}, collection(*seed, account.localID, QStringLiteral("categories")),
                                            collection(*seed, account.localID, QStringLiteral("prompts")),
                                            collection(*seed, account.localID, QStringLiteral("skills")));
    // Only missing prompts count as a failure; a seed without categories or skills passes this
    // check.
    if (library.lists.prompts.isEmpty()) {
        *error = QStringLiteral("the seed holds no prompt of ") + account.email;
        return std::nullopt;
    }
    return library;
}
