#pragma once

#include "Models/ShareConfirmation.h"
#include "UI/Common/CardFrame.h"
#include "Utilities/Sleeper.h"

#include <chrono>
#include <functional>
#include <memory>

class SymbolButton;
class ThemedLabel;

// The "Link copied to clipboard" card with the shared item's title and its address. Its dismiss
// button calls onDismiss; so does its timer, 5 seconds after the banner first appears, or at once
// when the banner goes away before then. Owners build one banner per confirmation id and pass an
// onDismiss that dismisses exactly that confirmation, so a late or repeated call is harmless.
class ShareConfirmationBannerView final : public CardFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds autoDismissDelay{5000};
    // Room around the card for its shadow; the owner places the card inside it.
    static constexpr int shadowMargin = 18;

    ShareConfirmationBannerView(ShareConfirmation confirmation, std::function<void()> onDismiss,
                                std::shared_ptr<Sleeper> sleeper = Sleeper::system(), QWidget* parent = nullptr);
    ~ShareConfirmationBannerView() override;

    const ShareConfirmation& confirmation() const { return m_confirmation; }
    SymbolButton* dismissButton() const { return m_dismiss; }
    ThemedLabel* addressLabel() const { return m_address; }
    ThemedLabel* titleLabel() const { return m_title; }
    bool timerRunning() const { return m_timer && !m_timer->finished; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Timer {
        bool finished = false;
    };
    void startTimer();
    void cancelTimer();

    ShareConfirmation m_confirmation;
    std::function<void()> m_onDismiss;
    std::shared_ptr<Sleeper> m_sleeper;
    std::shared_ptr<Timer> m_timer;
    SymbolButton* m_dismiss = nullptr;
    ThemedLabel* m_title = nullptr;
    ThemedLabel* m_address = nullptr;
};
