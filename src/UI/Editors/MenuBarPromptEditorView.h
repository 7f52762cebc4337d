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
    AppState& m_appState;
    std::function<void()> m_onCancel;
    std::function<void()> m_onSaved;
};
