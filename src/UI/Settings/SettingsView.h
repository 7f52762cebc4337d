#pragma once

#include <QWidget>

class AppState;

// The settings (to hold: Account, General, Shortcut, Insertion, System Access, Updates, Advanced).
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(AppState& appState, QWidget* parent = nullptr);

private:
    [[maybe_unused]] AppState& m_appState;
};
