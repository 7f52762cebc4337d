#pragma once

#include "UI/Common/ViewObserver.h"

#include <QWidget>

class AppState;
class HotkeyTipView;
class PickerSearchField;
class PickerViewState;
class SymbolButton;
class TargetStatusView;
class ThemedLabel;

// The top of the picker route: the glyph, "Kestavine" over the account line, the settings
// button, the search field bound both ways to the hub's query, the readiness row and the tip.
class PickerHeaderView final : public QWidget {
    Q_OBJECT
public:
    PickerHeaderView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

    PickerSearchField* searchField() const { return m_search; }
    ThemedLabel* statusLabel() const { return m_status; }
    SymbolButton* settingsButton() const { return m_settings; }
    TargetStatusView* targetStatusView() const { return m_targetStatus; }
    HotkeyTipView* hotkeyTipView() const { return m_tip; }

private:
    void render();
    void applySearchFocus(bool focused);

    AppState& m_appState;
    PickerViewState& m_picker;
    ThemedLabel* m_status = nullptr;
    SymbolButton* m_settings = nullptr;
    PickerSearchField* m_search = nullptr;
    TargetStatusView* m_targetStatus = nullptr;
    HotkeyTipView* m_tip = nullptr;
    ViewObserver m_observer;
    Subscription m_focusSubscription;
};
