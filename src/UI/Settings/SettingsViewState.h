#pragma once

#include "Models/InsertionMethod.h"
#include "Models/KeyboardShortcut.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Published.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <optional>
#include <utility>

class AppState;

// The settings view's own state (the hosting window, the Diagnostics disclosure, the message of a
// change the system refused) and everything the seven cards show and do, read afresh from the
// hub and its services. A plain object: tests drive it without widgets; the view observes it
// (and the hub) and re-renders. Every control writes straight through; there is no Save step.
class SettingsViewState final : public ObservableObject {
    Q_OBJECT
public:
    enum class Tone { secondary, red, orange };
    struct Message {
        QString text;
        Tone tone = Tone::secondary;
        friend bool operator==(const Message&, const Message&) = default;
    };
    struct AccountRow {
        QString title;
        QString detail;
        QString buttonTitle;
        bool buttonEnabled = true;
        bool signedIn = false;
    };
    struct MethodText {
        QString title;
        QString description;
    };

    explicit SettingsViewState(AppState& appState, QObject* parent = nullptr);
    AppState& appState() const { return m_appState; }

    // Transient view state, with the values a newly shown view has.
    Published<QPointer<QWindow>> window{this};
    Published<bool> diagnosticsExpanded{this, false};
    // What the system said when it refused the last shortcut or open-at-login change made here,
    // shown under that row until the next change of it.
    Published<std::optional<QString>> shortcutRefusal{this};
    Published<std::optional<QString>> launchAtLoginRefusal{this};

    // Back to the values above (the view hid: a later showing starts afresh).
    void reset();

    // The seven cards, in order.
    static const QStringList& sectionTitles();

    // Account.
    AccountRow accountRow() const;
    std::optional<QString> accountError() const;
    // Sign Out when signed in, else Sign In with the hosting window.
    void accountAction();

    // General. Registers or unregisters the autostart entry; the preference follows the entry
    // as it reads afterwards. A failure leaves the preference alone and is published.
    void setLaunchAtLogin(bool enabled);
    void setShowMenuBarIcon(bool shown);

    // Shortcut: the line under "Global shortcut" always names the default.
    static QString defaultShortcutCaption();
    // What the recorder reports: registered and stored, or refused with its message.
    void recordShortcut(const KeyboardShortcut& shortcut);

    // Insertion.
    static MethodText methodText(InsertionMethod method);
    void chooseInsertionMethod(InsertionMethod method);

    // System Access: a request runs in both states, so the title says only that.
    static QString permissionButtonTitle(bool granted);

    // Updates: whether "Check Now" can be pressed, and what the updater says under it.
    bool canCheckForUpdates() const;
    std::optional<Message> updateStatus() const;
    bool offersDownload() const;
    void checkForUpdates();
    void openDownloadPage();

    // Advanced: the six fixed rows (label, value), the two optional messages, the copied text.
    QList<std::pair<QString, QString>> diagnosticRows() const;
    std::optional<Message> configurationIssueMessage() const;
    std::optional<Message> lastResultMessage() const;
    QString diagnosticsText() const;
    void copyDiagnostics() const;

private:
    AppState& m_appState;
};
