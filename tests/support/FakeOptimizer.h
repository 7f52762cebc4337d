#pragma once

#include "Protocols/PromptOptimizing.h"
#include "Utilities/MessageError.h"
#include "Utilities/Sleeper.h"

#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

// An optimizer that answers after a (virtual) delay: `answer` (the prompt behind "Optimized: "
// when unset), or throws `error`. Every prompt it was sent is kept.
class FakeOptimizer final : public PromptOptimizing {
public:
    explicit FakeOptimizer(std::shared_ptr<Sleeper> sleeper) : m_sleeper(std::move(sleeper)) {}

    QCoro::Task<QString> optimize(QString prompt) override {
        sent.append(prompt);
        if (delay.count() > 0) co_await m_sleeper->sleep(delay);
        if (error) throw MessageError(*error);
        co_return answer.value_or(QStringLiteral("Optimized: ") + prompt.trimmed());
    }

    QStringList sent;
    std::optional<QString> answer;
    std::optional<QString> error;
    std::chrono::milliseconds delay{0};

private:
    std::shared_ptr<Sleeper> m_sleeper;
};
