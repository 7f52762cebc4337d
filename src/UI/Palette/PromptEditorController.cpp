/*
 * Keeps at most one editor window for the process and lets go of it before closing it.
 */
#include "UI/Palette/PromptEditorController.h"

PromptEditorController& PromptEditorController::shared() {
    static PromptEditorController* const instance = new PromptEditorController();
    return *instance;
}

void PromptEditorController::close() {
    if (QWidget* window = m_window) {
        // Clears m_window first, so a close() reached from within window->close() finds null and
        // does nothing.
        windowWillClose();
        window->close();
        window->deleteLater();
    }
}

void PromptEditorController::windowWillClose() { m_window = nullptr; }
