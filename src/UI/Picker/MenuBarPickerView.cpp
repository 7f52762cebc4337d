#include "UI/Picker/MenuBarPickerView.h"

#include "State/AppState.h"

MenuBarPickerView::MenuBarPickerView(AppState& appState, QWidget* parent)
    : QWidget(parent), m_appState(appState) {
    setFixedSize(520, 640);
}

void MenuBarPickerView::resetForShowing() {}
