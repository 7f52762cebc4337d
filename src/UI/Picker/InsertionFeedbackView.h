#pragma once

#include "UI/Common/CardFrame.h"
#include "UI/Common/ViewObserver.h"

class AppState;
class QPushButton;
class SymbolView;
class ThemedLabel;

// The outcome of the last insert, copy or share on a card of its own: a green check or an orange
// warning, the message, and the copy-instead offer of a failed insertion. Hidden while there is
// no outcome; the owner only places it.
class InsertionFeedbackView final : public CardFrame {
    Q_OBJECT
public:
    explicit InsertionFeedbackView(AppState& appState, QWidget* parent = nullptr);

    SymbolView* symbol() const { return m_symbol; }
    ThemedLabel* messageLabel() const { return m_message; }
    QPushButton* recoveryButton() const { return m_recovery; }

private:
    void render();

    AppState& m_appState;
    SymbolView* m_symbol = nullptr;
    ThemedLabel* m_message = nullptr;
    QPushButton* m_recovery = nullptr;
    ViewObserver m_observer;
};
