#pragma once

#include "Protocols/TextDelivering.h"
#include "Utilities/Sleeper.h"

#include <QList>

#include <chrono>

// Delivery that records what it was asked and answers with a scripted result after an optional
// (virtual) delay. Without a script, a target gets an accessibility success and no target the
// no-target failure.
class FakeTextDelivery final : public TextDelivering {
public:
    struct Call {
        RenderedPrompt rendered;
        std::shared_ptr<FocusedTarget> target;
    };

    explicit FakeTextDelivery(std::shared_ptr<Sleeper> sleeper) : m_sleeper(std::move(sleeper)) {}

    QCoro::Task<InsertionResult> insert(RenderedPrompt rendered, std::shared_ptr<FocusedTarget> target) override {
        calls.append({rendered, target});
        if (delay.count() > 0) co_await m_sleeper->sleep(delay);
        if (!scripted.isEmpty()) co_return scripted.takeFirst();
        if (!target)
            co_return InsertionResult{false, std::nullopt,
                                      QStringLiteral("We couldn't find an editable text field. Copy instead, or click a "
                                                     "field and press your Kestavine hotkey."),
                                      InsertionFailureReason::noFocusedTarget};
        co_return InsertionResult{true, InsertionMethod::accessibility, QStringLiteral("Prompt inserted with Accessibility."),
                                  std::nullopt};
    }

    QList<Call> calls;
    QList<InsertionResult> scripted;
    std::chrono::milliseconds delay{0};

private:
    std::shared_ptr<Sleeper> m_sleeper;
};
