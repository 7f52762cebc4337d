#pragma once

#include <QWidget>

class AppState;
class PickerViewState;

// The picker's results (to hold: the insertion feedback, the result sections and rows, the empty state).
class SearchAndResultsView final : public QWidget {
    Q_OBJECT
public:
    SearchAndResultsView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

private:
    [[maybe_unused]] AppState& m_appState;
    [[maybe_unused]] PickerViewState& m_picker;
};
