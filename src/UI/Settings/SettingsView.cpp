#include "UI/Settings/SettingsView.h"

#include "State/AppState.h"

#include <QVBoxLayout>

SettingsView::SettingsView(AppState& appState, QWidget* parent) : QWidget(parent), m_appState(appState) {
    new QVBoxLayout(this);
}
