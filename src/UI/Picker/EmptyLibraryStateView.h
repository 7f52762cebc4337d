#pragma once

#include "UI/Common/ViewObserver.h"

#include <QWidget>

class AppState;
class PickerViewState;
class QPushButton;
class ThemedLabel;

// What the picker shows when no section has a result: "No prompts or skills found", a sentence
// that depends on whether a search is typed, and "New Prompt" and "New Skill".
class EmptyLibraryStateView final : public QWidget {
    Q_OBJECT
public:
    EmptyLibraryStateView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

    ThemedLabel* descriptionLabel() const { return m_description; }
    QPushButton* newPromptButton() const { return m_newPrompt; }
    QPushButton* newSkillButton() const { return m_newSkill; }

    static QString description(bool searching, const QString& shortcutLabel);

private:
    void render();

    AppState& m_appState;
    ThemedLabel* m_description = nullptr;
    QPushButton* m_newPrompt = nullptr;
    QPushButton* m_newSkill = nullptr;
    ViewObserver m_observer;
};
