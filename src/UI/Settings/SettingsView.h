#pragma once

#include "Models/InsertionMethod.h"
#include "UI/Common/ViewObserver.h"

#include <QList>
#include <QWidget>

class AppState;
class CapsuleBadge;
class InsertionMethodRow;
class QAbstractButton;
class QPushButton;
class QScrollArea;
class SettingsViewState;
class ShortcutRecorderView;
class SymbolView;
class ThemedLabel;
class ToggleSwitch;
class WindowAccessor;

// The settings: a vertical scroll of seven titled cards (Account, General, Shortcut, Insertion,
// System Access, Updates, Advanced). Shown by the picker's settings route under its own header
// and by the settings scene (at least 720 by 540). A thin layout over SettingsViewState; every
// control writes through at once. Showing it reads the autostart entry back (it may have been
// removed or added outside the application); hiding it ends a recording and starts its own
// state afresh, as a newly built view would.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(AppState& appState, QWidget* parent = nullptr);
    ~SettingsView() override;

    SettingsViewState& state() const { return *m_state; }

    // The controls and labels, for tests.
    QScrollArea* scrollArea() const { return m_scroll; }
    QList<ThemedLabel*> sectionTitleLabels() const { return m_sectionTitles; }
    ThemedLabel* accountTitleLabel() const { return m_accountTitle; }
    ThemedLabel* accountDetailLabel() const { return m_accountDetail; }
    QPushButton* accountButton() const { return m_accountButton; }
    ThemedLabel* accountErrorLabel() const { return m_accountError; }
    ToggleSwitch* launchAtLoginSwitch() const { return m_launchAtLogin; }
    ThemedLabel* launchAtLoginMessageLabel() const { return m_launchAtLoginMessage; }
    ToggleSwitch* trayIconSwitch() const { return m_trayIcon; }
    ShortcutRecorderView* shortcutRecorder() const { return m_recorder; }
    ThemedLabel* defaultShortcutLabel() const { return m_defaultShortcut; }
    ThemedLabel* shortcutMessageLabel() const { return m_shortcutMessage; }
    CapsuleBadge* insertionChip() const { return m_insertionChip; }
    QList<InsertionMethodRow*> methodRows() const { return m_methodRows; }
    CapsuleBadge* accessibilityChip() const { return m_accessibilityChip; }
    QPushButton* accessibilityButton() const { return m_accessibilityButton; }
    CapsuleBadge* postEventChip() const { return m_postEventChip; }
    QPushButton* postEventButton() const { return m_postEventButton; }
    QPushButton* recheckButton() const { return m_recheck; }
    QPushButton* checkNowButton() const { return m_checkNow; }
    ThemedLabel* updateStatusLabel() const { return m_updateStatus; }
    QPushButton* downloadButton() const { return m_download; }
    QAbstractButton* diagnosticsToggle() const { return m_diagnosticsToggle; }
    ThemedLabel* diagnosticsToggleLabel() const { return m_diagnosticsState; }
    QWidget* diagnosticsPanel() const { return m_diagnostics; }
    QList<ThemedLabel*> diagnosticValueLabels() const { return m_diagnosticValues; }
    ThemedLabel* configurationIssueLabel() const { return m_configurationIssue; }
    ThemedLabel* lastResultLabel() const { return m_lastResult; }
    QPushButton* copyDiagnosticsButton() const { return m_copyDiagnostics; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeAccountSection();
    QWidget* makeGeneralSection();
    QWidget* makeShortcutSection();
    QWidget* makeInsertionSection();
    QWidget* makeSystemAccessSection();
    QWidget* makeUpdatesSection();
    QWidget* makeAdvancedSection();
    QWidget* settingsSection(const QString& title, QWidget* content);
    QWidget* permissionRow(const QString& title, const QString& detail, CapsuleBadge*& chip, QPushButton*& button);
    void render();

    AppState& m_appState;
    SettingsViewState* m_state = nullptr;
    WindowAccessor* m_accessor = nullptr;
    QScrollArea* m_scroll = nullptr;
    QList<ThemedLabel*> m_sectionTitles;
    ThemedLabel* m_accountTitle = nullptr;
    ThemedLabel* m_accountDetail = nullptr;
    QPushButton* m_accountButton = nullptr;
    ThemedLabel* m_accountError = nullptr;
    ToggleSwitch* m_launchAtLogin = nullptr;
    ThemedLabel* m_launchAtLoginMessage = nullptr;
    ToggleSwitch* m_trayIcon = nullptr;
    ShortcutRecorderView* m_recorder = nullptr;
    ThemedLabel* m_defaultShortcut = nullptr;
    ThemedLabel* m_shortcutMessage = nullptr;
    CapsuleBadge* m_insertionChip = nullptr;
    QList<InsertionMethodRow*> m_methodRows;
    CapsuleBadge* m_accessibilityChip = nullptr;
    QPushButton* m_accessibilityButton = nullptr;
    CapsuleBadge* m_postEventChip = nullptr;
    QPushButton* m_postEventButton = nullptr;
    QPushButton* m_recheck = nullptr;
    QPushButton* m_checkNow = nullptr;
    ThemedLabel* m_updateStatus = nullptr;
    QPushButton* m_download = nullptr;
    QAbstractButton* m_diagnosticsToggle = nullptr;
    ThemedLabel* m_diagnosticsState = nullptr;
    SymbolView* m_diagnosticsChevron = nullptr;
    QWidget* m_diagnostics = nullptr;
    QList<ThemedLabel*> m_diagnosticValues;
    ThemedLabel* m_configurationIssue = nullptr;
    ThemedLabel* m_lastResult = nullptr;
    QPushButton* m_copyDiagnostics = nullptr;
    ViewObserver m_observer;
};
