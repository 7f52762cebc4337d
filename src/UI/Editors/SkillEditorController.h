#pragma once

#include <QPointer>
#include <QWidget>

class AppState;

// The one controller of the "New Skill" window (to hold: the skill editor view, its import and save).
class SkillEditorController final {
public:
    static SkillEditorController& shared();

    // Gives the window a fresh editor for the state (making the window the first time), then
    // shows it in front and gives it the keyboard.
    void show(AppState& appState);
    // The window once made; kept, not released, when closed.
    QWidget* window() const { return m_window; }

    static constexpr QSize contentSize{900, 680};
    static constexpr QSize minimumSize{760, 560};

private:
    SkillEditorController() = default;
    QPointer<QWidget> m_window;
};
