/*
 * Answers what the settings show and carries out what their controls ask, working through the
 * AppState it was given. The row, message and text methods compute their answers from the hub at
 * each call and keep no copy, so a caller reads them again after a change. The actions write
 * preferences or call a service. Of these, setLaunchAtLogin() and recordShortcut() also publish a
 * refusal here, and a success clears it. The hub's lastInsertionResult carries failure messages on
 * to the diagnostics.
 */
#include "UI/Settings/SettingsViewState.h"

#include "State/AppState.h"
#include "Utilities/KestavineError.h"

#include <exception>

namespace {
// A value that is present but empty counts as missing: with a empty and b holding "Reader" the
// result is "Reader". The fallback comes back as it is, even when it is empty too.
QString firstPresent(const std::optional<QString>& a, const std::optional<QString>& b, const QString& fallback) {
    if (a && !a->isEmpty()) return *a;
    if (b && !b->isEmpty()) return *b;
    return fallback;
}
} // namespace

SettingsViewState::SettingsViewState(AppState& appState, QObject* parent) : ObservableObject(parent), m_appState(appState) {}

// Each value is written only when it differs from its starting one, so resetting an untouched
// state assigns nothing.
void SettingsViewState::reset() {
    if (window()) window = QPointer<QWindow>();
    if (diagnosticsExpanded()) diagnosticsExpanded = false;
    if (shortcutRefusal()) shortcutRefusal = std::nullopt;
    if (launchAtLoginRefusal()) launchAtLoginRefusal = std::nullopt;
}

const QStringList& SettingsViewState::sectionTitles() {
    static const QStringList titles{QStringLiteral("Account"),       QStringLiteral("General"),
                                    QStringLiteral("Shortcut"),      QStringLiteral("Insertion"),
                                    QStringLiteral("System Access"), QStringLiteral("Updates"),
                                    QStringLiteral("Advanced")};
    return titles;
}

// MARK: account

SettingsViewState::AccountRow SettingsViewState::accountRow() const {
    AccountProviding& account = m_appState.authService();
    if (const auto user = account.signedInUser()()) {
        return {QStringLiteral("Signed in"), firstPresent(user->email, user->displayName, user->uid),
                QStringLiteral("Sign Out"), true, true};
    }
    // The button is off while a sign-in runs and while a configuration issue stands. With
    // signingIn true it reads "Signing In..." and is disabled; with signingIn false and an issue
    // present it reads "Sign In" and is still disabled.
    const bool signingIn = account.isSigningIn();
    return {QStringLiteral("Not signed in"), QStringLiteral("Sign in with Google to sync your Kestavine library."),
            signingIn ? QStringLiteral("Signing In...") : QStringLiteral("Sign In"),
            !signingIn && !m_appState.configurationIssue().has_value(), false};
}

std::optional<QString> SettingsViewState::accountError() const { return m_appState.authService().signInErrorMessage(); }

void SettingsViewState::accountAction() {
    const AccountRow row = accountRow();
    if (row.signedIn) {
        m_appState.signOut();
        return;
    }
    // The row's own rule is applied again here, so a call that does not come from the button
    // cannot start a second sign-in while one runs.
    if (!row.buttonEnabled) return;
    m_appState.signIn(window().data());
}

// MARK: general

void SettingsViewState::setLaunchAtLogin(bool enabled) {
    LaunchAtLoginService& loginItem = m_appState.launchAtLoginService();
    std::optional<QString> failure;
    try {
        // If this call or the reading back throws, control reaches the catch before the preference
        // is written, so the stored value stays.
        loginItem.setEnabled(enabled);
        // The entry as it reads now is what the switch shows.
        const bool registered = loginItem.isEnabled();
        // Stores what was read back, not what was asked for: enabled true with registered false
        // stores false and produces the "does not start" message.
        m_appState.preferences().launchAtLoginEnabled = registered;
        if (registered != enabled)
            failure = enabled ? QStringLiteral("The autostart entry was written but does not start Kestavine.")
                              : QStringLiteral("The autostart entry still starts Kestavine.");
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    launchAtLoginRefusal = failure;
    // A failure is also put where lastResultMessage() and diagnosticsText() read it; a success
    // leaves the last result there alone.
    if (failure) m_appState.lastInsertionResult = InsertionResult{false, std::nullopt, *failure, InsertionFailureReason::unknown};
}

void SettingsViewState::setShowMenuBarIcon(bool shown) { m_appState.preferences().showMenuBarIcon = shown; }

// MARK: shortcut

QString SettingsViewState::defaultShortcutCaption() {
    return QStringLiteral("Default is ") + KeyboardShortcut::defaultShortcut().displayLabel() + QStringLiteral(".");
}

void SettingsViewState::recordShortcut(const KeyboardShortcut& shortcut) {
    const bool accepted = m_appState.updateShortcut(shortcut);
    // Read after the call above, because a refusal's text is taken from here. A refusal with no
    // stored result publishes no text, as acceptance does.
    const auto& result = m_appState.lastInsertionResult();
    shortcutRefusal = accepted || !result ? std::nullopt : std::optional<QString>(result->message);
}

// MARK: insertion

SettingsViewState::MethodText SettingsViewState::methodText(InsertionMethod method) {
    switch (method) {
    case InsertionMethod::hybrid:
        return {QStringLiteral("Hybrid"), QStringLiteral("Try Accessibility first, then fall back to clipboard-preserving paste.")};
    case InsertionMethod::accessibility:
        return {QStringLiteral("Accessibility"),
                QStringLiteral("Insert directly through the accessibility interface when the target field supports it.")};
    case InsertionMethod::clipboardPaste:
        return {QStringLiteral("Clipboard Paste"),
                QStringLiteral("Paste through the clipboard while restoring your previous clipboard afterward.")};
    case InsertionMethod::copiedOnly:
        return {QStringLiteral("Copy Only"), QStringLiteral("Copy the result and leave insertion to you.")};
    }
    // Only a value outside the four cases gets here, and it yields two empty texts.
    return {};
}

void SettingsViewState::chooseInsertionMethod(InsertionMethod method) {
    // Stored again also when it is the one already chosen.
    m_appState.preferences().preferredInsertionMethod = method;
}

// MARK: system access

QString SettingsViewState::permissionButtonTitle(bool) { return QStringLiteral("Request"); }

// MARK: updates

bool SettingsViewState::canCheckForUpdates() const { return m_appState.updateService().canCheckForUpdates(); }

std::optional<SettingsViewState::Message> SettingsViewState::updateStatus() const {
    const UpdateService& updates = m_appState.updateService();
    // The order decides which text wins: a missing feed first, then a check under way, then the
    // last outcome. While canCheckForUpdates() is false an older message is held back; once it is
    // true again, a message with lastCheckFailed() true shows in red.
    if (!updates.hasFeed())
        return Message{QStringLiteral("This build has no release feed to check."), Tone::secondary};
    if (!updates.canCheckForUpdates()) return Message{QStringLiteral("Checking for updates..."), Tone::secondary};
    if (const auto& message = updates.lastCheckMessage())
        return Message{*message, updates.lastCheckFailed() ? Tone::red : Tone::secondary};
    return std::nullopt;
}

bool SettingsViewState::offersDownload() const { return m_appState.updateService().availableUpdate().has_value(); }

void SettingsViewState::checkForUpdates() { m_appState.updateService().checkForUpdates(); }

void SettingsViewState::openDownloadPage() { m_appState.updateService().openDownloadPage(); }

// MARK: advanced

QList<std::pair<QString, QString>> SettingsViewState::diagnosticRows() const {
    const AppConfiguration& configuration = m_appState.configuration();
    const auto& target = m_appState.focusedTarget();
    // An absent target and a target without the value end alike: the rows below show "None" for
    // the name and "Unknown" for the role.
    const auto name = target ? target->applicationName : std::nullopt;
    const auto role = target ? target->role : std::nullopt;
    return {
        {QStringLiteral("Bundle ID"), configuration.firebase.bundleID},
        {QStringLiteral("Firebase Project"), configuration.firebase.projectID},
        {QStringLiteral("Logical Library App ID"), configuration.logicalLibraryAppID},
        {QStringLiteral("Sync"), m_appState.libraryStore().currentSyncState().title()},
        {QStringLiteral("Focused App"), name ? *name : QStringLiteral("None")},
        {QStringLiteral("Focused Role"), role ? *role : QStringLiteral("Unknown")},
    };
}

std::optional<SettingsViewState::Message> SettingsViewState::configurationIssueMessage() const {
    if (const auto& issue = m_appState.configurationIssue()) return Message{*issue, Tone::orange};
    return std::nullopt;
}

std::optional<SettingsViewState::Message> SettingsViewState::lastResultMessage() const {
    if (const auto& result = m_appState.lastInsertionResult())
        return Message{result->message, result->succeeded ? Tone::secondary : Tone::red};
    return std::nullopt;
}

// The six rows come first, as "label: value" lines, then up to two optional ones. With both an
// issue and a last result the list has eight entries, joined without a trailing newline.
QString SettingsViewState::diagnosticsText() const {
    QStringList lines;
    for (const auto& [label, value] : diagnosticRows()) lines.append(label + QStringLiteral(": ") + value);
    if (const auto& issue = m_appState.configurationIssue()) lines.append(QStringLiteral("Configuration Issue: ") + *issue);
    if (const auto& result = m_appState.lastInsertionResult())
        lines.append(QStringLiteral("Last Insertion: ") + result->message);
    return lines.join(QLatin1Char('\n'));
}

void SettingsViewState::copyDiagnostics() const {
    // Built now, from the values as they stand; the write's outcome is not looked at.
    m_appState.pasteboard().writeText(Pasteboard::Selection::clipboard, diagnosticsText());
}
