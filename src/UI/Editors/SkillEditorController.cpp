#include "UI/Editors/SkillEditorController.h"

#include "State/AppState.h"

#include <QVBoxLayout>

SkillEditorController& SkillEditorController::shared() {
    static SkillEditorController* const controller = new SkillEditorController();
    return *controller;
}

void SkillEditorController::show(AppState&) {
    if (!m_window) {
        m_window = new QWidget(nullptr, Qt::Window);
        m_window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_window->setWindowTitle(QStringLiteral("New Skill"));
        m_window->setMinimumSize(minimumSize);
        m_window->resize(contentSize);
        new QVBoxLayout(m_window);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
