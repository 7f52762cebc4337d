// Arbitrary bytes as the user defaults file read at start: the preferences, the recent records
// and an older sign-in record come out of it (or their defaults), and the first write after it
// loses nothing that was there. Every value it read reads the same afterwards, every value of a
// type it does not know is written back unchanged, and a file that is no JSON object is kept
// aside, byte for byte, before it is replaced.
#include "FuzzSupport.h"

#include "Services/Account/AuthService.h"
#include "Services/Local/PreferenceStore.h"
#include "Services/Local/RecentUsageStore.h"
#include "Services/Local/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using FuzzSupport::require;

namespace {
QString folder() { return FuzzSupport::scratch() + QStringLiteral("/config/kestavine"); }

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    require(file.open(QIODevice::ReadOnly));
    return file.readAll();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray original = FuzzSupport::bytes(data, size);
    QDir(folder()).removeRecursively();
    require(QDir().mkpath(folder()));
    const QString path = folder() + QStringLiteral("/defaults.json");
    writeFile(path, original);

    UserDefaults defaults(path);
    PreferenceStore preferences(defaults);
    RecentUsageStore recents(defaults);
    if (const auto legacy = defaults.dataValue(AuthService::storageKey)) (void)StoredAuthSession::fromJsonBytes(*legacy);
    (void)preferences.preferredShortcut().displayLabel();
    for (const auto& record : recents.recents()) require(record.lastUsedAt.isValid());

    // What the file held, as the store was to read it.
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(original, &error);
    const bool object = error.error == QJsonParseError::NoError && document.isObject();
    const QJsonObject before = object ? document.object() : QJsonObject();
    QHash<QString, std::optional<UserDefaults::Value>> read;
    for (auto it = before.begin(); it != before.end(); ++it) read.insert(it.key(), defaults.value(it.key()));

    // The user dismisses the shortcut tip: the first write.
    preferences.hotkeyTipDismissed = true;
    require(defaults.lastWriteSucceeded());

    const QByteArray written = readFile(path);
    UserDefaults after(path);
    require(after.boolValue(PreferenceStore::hotkeyTipDismissedKey) == true);
    const QJsonObject rewritten = QJsonDocument::fromJson(written).object();
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.key() == PreferenceStore::hotkeyTipDismissedKey) continue;
        const auto& value = read.value(it.key());
        if (value) require(after.value(it.key()) == value);
        else require(rewritten.value(it.key()) == it.value());
    }
    if (!object && !original.isEmpty()) {
        const QStringList aside =
            QDir(folder()).entryList({QStringLiteral("defaults.json.unreadable-*")}, QDir::Files | QDir::Hidden);
        require(aside.size() == 1 && readFile(folder() + QLatin1Char('/') + aside.first()) == original);
    }
    return 0;
}
