/*
 * Loads the preferences in the constructor's initializer list and gives each one a lambda that
 * writes later changes back. Flags and the user ID are stored directly, while the shortcut and the
 * insertion method pass through the encode and decode functions as JSON bytes. A decode that fails
 * yields an absent optional, which the constructor replaces with a default. Loading runs none of
 * the write lambdas, so a default reaches the store only when that preference is set.
 */
#include "Services/Local/PreferenceStore.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Any JSON text, also a lone string or number, read as one value; absent when it does not parse.
std::optional<QJsonValue> parseJsonValue(const QByteArray& data) {
    QJsonParseError error{};
    // A JSON document is built around an array or object, so the brackets let a lone value parse
    // too: 5 becomes [5], and its first element is the result.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + data + "]", &error);
    // The size test insists on exactly one value: empty data becomes [] with size 0, and 1,2
    // becomes [1,2] with size 2, so both are refused.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) return std::nullopt;
    return doc.array().first();
}

QByteArray jsonText(const QJsonValue& value) {
    if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    // A lone value is written as a one-element array and then loses its brackets: [true] has 6
    // bytes, and mid(1, 4) leaves true.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// The fallback applies only when no value is read: a stored false for the menu bar icon stays
// false although its fallback is true.
bool boolOr(const UserDefaults& defaults, const QString& key, bool fallback) {
    return defaults.boolValue(key).value_or(fallback);
}
} // namespace

QByteArray PreferenceStore::encodeShortcut(const KeyboardShortcut& shortcut) { return jsonText(shortcut.toJson()); }

std::optional<KeyboardShortcut> PreferenceStore::decodeShortcut(const QByteArray& data) {
    const auto json = parseJsonValue(data);
    return json ? KeyboardShortcut::fromJson(*json) : std::nullopt;
}

QByteArray PreferenceStore::encodeInsertionMethod(InsertionMethod method) { return jsonText(toJson(method)); }

std::optional<InsertionMethod> PreferenceStore::decodeInsertionMethod(const QByteArray& data) {
    const auto json = parseJsonValue(data);
    return json ? insertionMethodFromJson(*json) : std::nullopt;
}

PreferenceStore& PreferenceStore::shared() {
    // Kept for the life of the process, like the defaults store it writes to.
    static PreferenceStore* instance = new PreferenceStore(UserDefaults::standard());
    return *instance;
}

PreferenceStore::PreferenceStore(UserDefaults& defaults)
    : preferredShortcut(this,
                        [&] {
                            // Initial reads use the constructor's parameter because m_defaults is
                            // declared after the preferences and is not bound yet. The write
                            // lambdas may use m_defaults, since they run only on a later set.
                            const auto data = defaults.dataValue(preferredShortcutKey);
                            const auto stored = data ? decodeShortcut(*data) : std::nullopt;
                            return stored.value_or(KeyboardShortcut::defaultShortcut());
                        }(),
                        [this](const KeyboardShortcut& v) { m_defaults.set(preferredShortcutKey, encodeShortcut(v)); }),
      launchAtLoginEnabled(this, boolOr(defaults, launchAtLoginEnabledKey, false),
                           [this](const bool& v) { m_defaults.set(launchAtLoginEnabledKey, v); }),
      showMenuBarIcon(this, boolOr(defaults, showMenuBarIconKey, true),
                      [this](const bool& v) { m_defaults.set(showMenuBarIconKey, v); }),
      lastSignedInUserID(this, defaults.stringValue(lastSignedInUserIDKey),
                         [this](const std::optional<QString>& v) {
                             if (v) m_defaults.set(lastSignedInUserIDKey, *v);
                             else m_defaults.remove(lastSignedInUserIDKey);
                         }),
      onboardingCompleted(this, boolOr(defaults, onboardingCompletedKey, false),
                          [this](const bool& v) { m_defaults.set(onboardingCompletedKey, v); }),
      preferredInsertionMethod(this,
                               [&] {
                                   const auto data = defaults.dataValue(preferredInsertionMethodKey);
                                   const auto stored = data ? decodeInsertionMethod(*data) : std::nullopt;
                                   return stored.value_or(InsertionMethod::hybrid);
                               }(),
                               [this](const InsertionMethod& v) {
                                   m_defaults.set(preferredInsertionMethodKey, encodeInsertionMethod(v));
                               }),
      hotkeyTipDismissed(this, boolOr(defaults, hotkeyTipDismissedKey, false),
                         [this](const bool& v) { m_defaults.set(hotkeyTipDismissedKey, v); }),
      m_defaults(defaults) {}
