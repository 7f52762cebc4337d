#pragma once

#include "UI/Common/CardFrame.h"
#include "UI/Common/ViewObserver.h"

class AppState;
class SymbolButton;
class ThemedLabel;

// The dismissible tip that teaches the global shortcut; its close button hides it for good.
class HotkeyTipView final : public CardFrame {
    Q_OBJECT
public:
    explicit HotkeyTipView(AppState& appState, QWidget* parent = nullptr);

    ThemedLabel* textLabel() const { return m_text; }
    SymbolButton* closeButton() const { return m_close; }
    static QString text(const QString& shortcutLabel);

private:
    void render();

    AppState& m_appState;
    ThemedLabel* m_text = nullptr;
    SymbolButton* m_close = nullptr;
    ViewObserver m_observer;
};
