#pragma once

#include "UI/Editors/SkillEditorView.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

class AppState;

// The one controller of the "New Skill" window. The window is made on demand and forgotten
// when it closes (the next show makes a new one with an empty form).
class SkillEditorController final {
public:
    static SkillEditorController& shared();

    // Shows the window in front with the keyboard, making it (with a fresh editor) when none is
    // open. An open window keeps what the user typed, unless it was made for another state.
    void show(AppState& appState);
    // Closes the window, when one is open.
    void close();
    // The window once made; none after it closed.
    QWidget* window() const { return m_window; }
    SkillEditorView* editor() const { return m_editor; }

    // How the editors it makes ask for a file to import (tests put their own).
    void setFileChooser(SkillEditorView::FileChooser chooser) { m_chooseFile = std::move(chooser); }

    static constexpr QSize contentSize{900, 680};
    static constexpr QSize minimumSize{760, 560};

private:
    SkillEditorController() = default;
    QPointer<QWidget> m_window;
    QPointer<SkillEditorView> m_editor;
    SkillEditorView::FileChooser m_chooseFile;
};
