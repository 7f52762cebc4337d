#pragma once

#include <QWidget>

class AppState;
class PickerViewState;

// The picker's library route (to hold: its header, the sidebar, the results pane, Fill & Copy).
class LibraryBrowserView final : public QWidget {
    Q_OBJECT
public:
    LibraryBrowserView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

private:
    [[maybe_unused]] AppState& m_appState;
    [[maybe_unused]] PickerViewState& m_picker;
};
