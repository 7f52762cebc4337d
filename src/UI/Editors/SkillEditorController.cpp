/*
 * Keeps at most one skill window and brings it to the front on request. Both pointers are
 * QPointers, so they turn null when closing deletes the window and its editor, and the next show()
 * builds both again.
 */
#include "UI/Editors/SkillEditorController.h"

#include "State/AppState.h"

#include <QVBoxLayout>

SkillEditorController& SkillEditorController::shared() {
    // Never deleted, so no static destructor runs for it after the application object is gone.
    static SkillEditorController* const controller = new SkillEditorController();
    return *controller;
}

void SkillEditorController::show(AppState& appState) {
    if (m_window && (!m_editor || m_editor->appState() != &appState)) {
        // An editor is tied to one AppState, so another state gets a new editor inside the same
        // window.
        delete m_editor;
        m_editor = nullptr;
    }
    if (!m_window) {
        m_window = new QWidget(nullptr, Qt::Window);
        m_window->setAttribute(Qt::WA_DeleteOnClose, true);
        m_window->setWindowTitle(QStringLiteral("New Skill"));
        m_window->setMinimumSize(minimumSize);
        m_window->resize(contentSize);
        auto* layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (!m_editor) {
        m_editor = new SkillEditorView(appState, m_chooseFile);
        m_window->layout()->addWidget(m_editor);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void SkillEditorController::close() {
    if (m_window) m_window->close();
}
