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
    AppState& m_appState;
    PickerViewState& m_picker;
};
