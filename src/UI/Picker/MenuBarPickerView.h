#pragma once

#include <QWidget>

class AppState;

// The content of the picker panel: its frame, the share banner and the four routes.
class MenuBarPickerView final : public QWidget {
    Q_OBJECT
public:
    explicit MenuBarPickerView(AppState& appState, QWidget* parent = nullptr);

    // Puts the view state back to its initial values, as a freshly built view has them; the
    // panel calls it at every showing.
    void resetForShowing();

private:
    AppState& m_appState;
};
