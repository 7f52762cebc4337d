#pragma once

#include <QWidget>

class AppState;
class PickerViewState;

// The in-panel form for a prompt's placeholders (to hold: the value fields, Back, the copy-instead offer, Continue).
class CompactVariableFillView final : public QWidget {
    Q_OBJECT
public:
    CompactVariableFillView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

private:
    [[maybe_unused]] AppState& m_appState;
    [[maybe_unused]] PickerViewState& m_picker;
};
