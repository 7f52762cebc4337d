#pragma once

#include <QWidget>

#include <functional>

class AppState;

// The in-panel "New Prompt" editor (to hold: title, category, body, variables, optimize, save).
class MenuBarPromptEditorView final : public QWidget {
    Q_OBJECT
public:
    MenuBarPromptEditorView(AppState& appState, std::function<void()> onCancel, std::function<void()> onSaved,
                            QWidget* parent = nullptr);

private:
    [[maybe_unused]] AppState& m_appState;
    [[maybe_unused]] std::function<void()> m_onCancel;
    [[maybe_unused]] std::function<void()> m_onSaved;
};
