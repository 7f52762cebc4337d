#pragma once

#include "UI/Common/ViewObserver.h"

#include <QWidget>

class AppState;
class PickerViewState;
class SymbolView;
class ThemedLabel;

// The readiness row under the search field: where a chosen prompt will be inserted, or why not.
class TargetStatusView final : public QWidget {
    Q_OBJECT
public:
    TargetStatusView(AppState& appState, PickerViewState& picker, QWidget* parent = nullptr);

    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* detailLabel() const { return m_detail; }
    SymbolView* symbol() const { return m_symbol; }

private:
    void render();

    PickerViewState& m_picker;
    SymbolView* m_symbol = nullptr;
    ThemedLabel* m_title = nullptr;
    ThemedLabel* m_detail = nullptr;
    ViewObserver m_observer;
};
