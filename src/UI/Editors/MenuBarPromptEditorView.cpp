#include "UI/Editors/MenuBarPromptEditorView.h"

#include "State/AppState.h"

#include <QVBoxLayout>

MenuBarPromptEditorView::MenuBarPromptEditorView(AppState& appState, std::function<void()> onCancel,
                                                 std::function<void()> onSaved, QWidget* parent)
    : QWidget(parent), m_appState(appState), m_onCancel(std::move(onCancel)), m_onSaved(std::move(onSaved)) {
    new QVBoxLayout(this);
}
