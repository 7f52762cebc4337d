/*
 * Builds the configuration from two optional property lists and fills gaps with built-in values.
 * load() looks for each file in the user directory, then in the installed one, and assemble()
 * merges what was read. The cloud keys come from a single list, while the remaining settings come
 * from FirebaseConfig. Small helpers pick the values and supply the fallback for a missing key;
 * addresses must also pass webAddress. Each load() looks at the files again, and only the fallback
 * and the key list are kept.
 */
#include "Services/Account/AppConfiguration.h"

#include "Utilities/InstalledFiles.h"
#include "Utilities/UserDirectories.h"

#include "Services/Account/PropertyListReader.h"

#include <QDir>
#include <QFileInfo>

// Placeholders of the build; a real project's values come from the property lists.
#ifndef KESTAVINE_FALLBACK_PROJECT_ID
#define KESTAVINE_FALLBACK_PROJECT_ID "kestavine-placeholder"
#endif
#ifndef KESTAVINE_FALLBACK_GCM_SENDER_ID
// A value set by the build must be a string literal, quotes included, because fallback() passes it
// to QStringLiteral.
#define KESTAVINE_FALLBACK_GCM_SENDER_ID "000000000000"
#endif
#ifndef KESTAVINE_FALLBACK_STORAGE_BUCKET
#define KESTAVINE_FALLBACK_STORAGE_BUCKET "kestavine-placeholder.appspot.com"
#endif
#ifndef KESTAVINE_FALLBACK_SUPPORT_EMAIL
#define KESTAVINE_FALLBACK_SUPPORT_EMAIL "support@kestavine.example"
#endif
#ifndef KESTAVINE_FALLBACK_PUBLIC_WEB_BASE_URL
#define KESTAVINE_FALLBACK_PUBLIC_WEB_BASE_URL "https://kestavine.example"
#endif

namespace {
using Strings = std::optional<QHash<QString, QString>>;

const QString kGoogleServiceInfo = QStringLiteral("GoogleService-Info.plist");
const QString kFirebaseConfig = QStringLiteral("FirebaseConfig.plist");

// An absent list and a missing key both give the fallback. A key that is present with an empty
// value returns that empty value, so callers that need text must check for it, as
// keyringServiceFrom does.
QString stringValue(const Strings& list, const char* key, const QString& fallback) {
    if (!list) return fallback;
    const auto it = list->constFind(QLatin1String(key));
    return it == list->cend() ? fallback : *it;
}

// Trims before testing, so a value of spaces alone also gives the fallback name.
QString keyringServiceFrom(const Strings& list) {
    const QString service = stringValue(list, "KEYRING_SERVICE", AppConfiguration::fallback().keyringService).trimmed();
    return service.isEmpty() ? AppConfiguration::fallback().keyringService : service;
}

FirebaseRuntimeConfiguration firebaseFrom(const Strings& list) {
    // Each key falls back separately, so one list can yield a mix of its own and built-in values.
    // The initialisers below are positional and must follow the struct's field order.
    const FirebaseRuntimeConfiguration& f = AppConfiguration::fallback().firebase;
    return FirebaseRuntimeConfiguration{
        stringValue(list, "API_KEY", f.apiKey),
        stringValue(list, "PROJECT_ID", f.projectID),
        stringValue(list, "GCM_SENDER_ID", f.gcmSenderID),
        stringValue(list, "GOOGLE_APP_ID", f.googleAppID),
        stringValue(list, "CLIENT_ID", f.clientID),
        stringValue(list, "REVERSED_CLIENT_ID", f.reversedClientID),
        stringValue(list, "BUNDLE_ID", f.bundleID),
        stringValue(list, "STORAGE_BUCKET", f.storageBucket),
    };
}

// An absolute http or https address with a host, trimmed; absent otherwise.
std::optional<QUrl> webAddress(const Strings& list, const char* key) {
    if (!list) return std::nullopt;
    const auto it = list->constFind(QLatin1String(key));
    if (it == list->cend()) return std::nullopt;
    const QString trimmed = it->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return std::nullopt;
    // QUrl keeps the scheme in lower case, so an upper-case spelling passes as well.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return std::nullopt;
    if (url.host().isEmpty()) return std::nullopt;
    return url;
}

QUrl shareBaseURL(const Strings& firebaseConfig) {
    // The share address wins over the general web address. An unusable one counts as missing, so
    // the next is tried.
    if (auto url = webAddress(firebaseConfig, "PUBLIC_SHARE_BASE_URL")) return *url;
    if (auto url = webAddress(firebaseConfig, "PUBLIC_WEB_BASE_URL")) return *url;
    return AppConfiguration::fallback().publicShareBaseURL;
}

Endpoints endpointsFrom(const Strings& firebaseConfig) {
    Endpoints e = Endpoints::publicGoogle();
    const std::pair<const char*, QUrl Endpoints::*> keys[] = {
        {"ENDPOINT_AUTHORIZATION", &Endpoints::authorization}, {"ENDPOINT_TOKEN", &Endpoints::token},
        {"ENDPOINT_IDENTITY", &Endpoints::identity},           {"ENDPOINT_SECURE_TOKEN", &Endpoints::secureToken},
        {"ENDPOINT_FIRESTORE", &Endpoints::firestore},         {"ENDPOINT_FUNCTIONS", &Endpoints::functions},
        {"ENDPOINT_RELEASE_FEED", &Endpoints::releaseFeed},
    };
    // Starts from the public endpoints and replaces only those with a usable address, so a bad
    // entry leaves its default in place and does not affect the others.
    for (const auto& [key, field] : keys)
        if (auto url = webAddress(firebaseConfig, key)) e.*field = *url;
    return e;
}

// Earlier directories take priority, and the result is absent when none holds the file.
Strings readFirst(const QStringList& directories, const QString& name) {
    for (const QString& dir : directories) {
        const QString path = QDir(dir).filePath(name);
        // The first directory that holds the file decides, even when that copy cannot be read.
        if (QFileInfo::exists(path)) return PropertyListReader::readFile(path, AppConfiguration::propertyListKeys());
    }
    return std::nullopt;
}
} // namespace

// These names go to the property-list reader with each path. Each key looked up in this code is
// listed here, so a new lookup needs its name added too.
const QStringList& AppConfiguration::propertyListKeys() {
    static const QStringList keys{
        QStringLiteral("API_KEY"),
        QStringLiteral("PROJECT_ID"),
        QStringLiteral("GCM_SENDER_ID"),
        QStringLiteral("GOOGLE_APP_ID"),
        QStringLiteral("CLIENT_ID"),
        QStringLiteral("REVERSED_CLIENT_ID"),
        QStringLiteral("BUNDLE_ID"),
        QStringLiteral("STORAGE_BUCKET"),
        QStringLiteral("LOGICAL_LIBRARY_APP_ID"),
        QStringLiteral("SUPPORT_EMAIL"),
        QStringLiteral("PUBLIC_SHARE_BASE_URL"),
        QStringLiteral("PUBLIC_WEB_BASE_URL"),
        QStringLiteral("ENDPOINT_AUTHORIZATION"),
        QStringLiteral("ENDPOINT_TOKEN"),
        QStringLiteral("ENDPOINT_IDENTITY"),
        QStringLiteral("ENDPOINT_SECURE_TOKEN"),
        QStringLiteral("ENDPOINT_FIRESTORE"),
        QStringLiteral("ENDPOINT_FUNCTIONS"),
        QStringLiteral("ENDPOINT_RELEASE_FEED"),
        QStringLiteral("KEYRING_SERVICE"),
    };
    return keys;
}

const AppConfiguration& AppConfiguration::fallback() {
    // Built on the first call and shared afterwards, so the returned reference stays valid and the
    // helpers can call it repeatedly at little cost.
    static const AppConfiguration instance{
        FirebaseRuntimeConfiguration{
            QStringLiteral("REPLACE_WITH_FIREBASE_API_KEY"),
            QStringLiteral(KESTAVINE_FALLBACK_PROJECT_ID),
            QStringLiteral(KESTAVINE_FALLBACK_GCM_SENDER_ID),
            QStringLiteral("REPLACE_WITH_MACOS_GOOGLE_APP_ID"),
            QStringLiteral("REPLACE_WITH_MACOS_CLIENT_ID.apps.googleusercontent.com"),
            QStringLiteral("REPLACE_WITH_REVERSED_CLIENT_ID"),
            QStringLiteral("com.kestavine.mac"),
            QStringLiteral(KESTAVINE_FALLBACK_STORAGE_BUCKET),
        },
        QStringLiteral("kestavine-app-fallback"),
        QStringLiteral(KESTAVINE_FALLBACK_SUPPORT_EMAIL),
        QUrl(QStringLiteral(KESTAVINE_FALLBACK_PUBLIC_WEB_BASE_URL)),
        Endpoints::publicGoogle(),
        QStringLiteral("Kestavine"),
    };
    return instance;
}

AppConfiguration AppConfiguration::assemble(const Strings& firebaseConfig, const Strings& googleServiceInfo) {
    // With neither list there is nothing to merge. With at least one, the gaps are filled field by
    // field below.
    if (!firebaseConfig && !googleServiceInfo) return fallback();
    const AppConfiguration& f = fallback();
    return AppConfiguration{
        // GoogleService-Info, once read, is the only source of the cloud keys.
        firebaseFrom(googleServiceInfo ? googleServiceInfo : firebaseConfig),
        stringValue(firebaseConfig, "LOGICAL_LIBRARY_APP_ID", f.logicalLibraryAppID),
        stringValue(firebaseConfig, "SUPPORT_EMAIL", f.supportEmail),
        shareBaseURL(firebaseConfig),
        endpointsFrom(firebaseConfig),
        keyringServiceFrom(firebaseConfig),
    };
}

// Each file is searched for on its own, so the two may come from different directories.
AppConfiguration AppConfiguration::load(const QStringList& directories) {
    return assemble(readFirst(directories, kFirebaseConfig), readFirst(directories, kGoogleServiceInfo));
}

AppConfiguration AppConfiguration::load() { return load(searchDirectories()); }

QString AppConfiguration::userDirectory() {
    return UserDirectories::configHome() + QStringLiteral("/kestavine");
}

QString AppConfiguration::installedDirectory() { return InstalledFiles::dataDirectory() + QStringLiteral("/kestavine"); }

// The user directory comes first, so a file there replaces the installed file of the same name
// entirely; their keys are not merged.
QStringList AppConfiguration::searchDirectories() { return {userDirectory(), installedDirectory()}; }
