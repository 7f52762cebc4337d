#pragma once

#include "Models/InsertionMethod.h"
#include "Models/KeyboardShortcut.h"
#include "Services/Local/UserDefaults.h"
#include "Utilities/Published.h"

#include <QString>

#include <functional>
#include <optional>

// The user's seven preferences, read once from the user defaults store and written back each
// time one is set (also to the value it already has), so nothing needs flushing at quit.
// A stored value that is missing or unreadable gives the default in memory only.
class PreferenceStore final : public ObservableObject {
    Q_OBJECT
public:
    // A published preference: setting it announces and stores the value, then writes it.
    template <typename T>
    class Preference {
    public:
        Preference(PreferenceStore* owner, T initial, std::function<void(const T&)> write)
            : m_value(owner, std::move(initial)), m_write(std::move(write)) {}

        const T& get() const { return m_value.get(); }
        const T& operator()() const { return m_value.get(); }
        void set(T value) {
            m_value.set(value);
            m_write(m_value.get());
        }
        Preference& operator=(T value) {
            set(std::move(value));
            return *this;
        }
        [[nodiscard]] Subscription subscribe(typename Published<T>::Handler handler) {
            return m_value.subscribe(std::move(handler));
        }

    private:
        Published<T> m_value;
        std::function<void(const T&)> m_write;
    };

    static inline const QString preferredShortcutKey = QStringLiteral("preferredShortcut");
    static inline const QString launchAtLoginEnabledKey = QStringLiteral("launchAtLoginEnabled");
    static inline const QString showMenuBarIconKey = QStringLiteral("showMenuBarIcon");
    static inline const QString lastSignedInUserIDKey = QStringLiteral("lastSignedInUserID");
    static inline const QString onboardingCompletedKey = QStringLiteral("onboardingCompleted");
    static inline const QString preferredInsertionMethodKey = QStringLiteral("preferredInsertionMethod");
    static inline const QString hotkeyTipDismissedKey = QStringLiteral("hotkeyTipDismissed");

    // The one store of the process, over UserDefaults::standard(); made on first use.
    static PreferenceStore& shared();
    // A store over another defaults store (tests).
    explicit PreferenceStore(UserDefaults& defaults);

    Preference<KeyboardShortcut> preferredShortcut;
    Preference<bool> launchAtLoginEnabled;
    Preference<bool> showMenuBarIcon;
    Preference<std::optional<QString>> lastSignedInUserID;  // the key is removed for none
    Preference<bool> onboardingCompleted;
    Preference<InsertionMethod> preferredInsertionMethod;
    Preference<bool> hotkeyTipDismissed;

    // Stored forms of the two JSON-coded preferences.
    static QByteArray encodeShortcut(const KeyboardShortcut& shortcut);
    static std::optional<KeyboardShortcut> decodeShortcut(const QByteArray& data);
    static QByteArray encodeInsertionMethod(InsertionMethod method);
    static std::optional<InsertionMethod> decodeInsertionMethod(const QByteArray& data);

private:
    UserDefaults& m_defaults;
};
