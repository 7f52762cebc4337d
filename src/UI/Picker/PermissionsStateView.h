#pragma once

#include <QWidget>

class AppState;
class PickerViewState;

// The permissions state (to hold: the two permission rows with their Grant buttons and Re-check Permissions).
class PermissionsStateView final : public QWidget {
    Q_OBJECT
public:
    PermissionsStateView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

private:
    [[maybe_unused]] AppState& m_appState;
    [[maybe_unused]] PickerViewState& m_picker;
};
