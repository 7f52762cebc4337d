#pragma once

#include <QWidget>

class AppState;
class PickerViewState;

// The bottom bar of the picker route (to hold: New, View Library, Settings..., Sign Out, Quit).
class PickerFooterView final : public QWidget {
    Q_OBJECT
public:
    PickerFooterView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

private:
    [[maybe_unused]] AppState& m_appState;
    [[maybe_unused]] PickerViewState& m_picker;
};
