#pragma once

#include "Protocols/AccountProviding.h"
#include "Utilities/Sleeper.h"

#include <chrono>

// An account whose sign-in takes a (virtual) while and then publishes `nextUser`.
class FakeAccount final : public AccountProviding {
public:
    explicit FakeAccount(std::shared_ptr<Sleeper> sleeper) : m_sleeper(std::move(sleeper)) {}

    Published<std::optional<KestavineUserSession>>& signedInUser() override { return user; }
    void start() override { ++starts; }
    QCoro::Task<> signIn(QWindow* window) override {
        ++signIns;
        lastWindow = window;
        if (signInDelay.count() > 0) co_await m_sleeper->sleep(signInDelay);
        user = nextUser;
    }
    void signOut() override {
        ++signOuts;
        user = std::nullopt;
    }

    Published<std::optional<KestavineUserSession>> user;
    std::optional<KestavineUserSession> nextUser = KestavineUserSession{QStringLiteral("uid-1"), QStringLiteral("a@example.com"), std::nullopt, std::nullopt};
    std::chrono::milliseconds signInDelay{0};
    QWindow* lastWindow = nullptr;
    int starts = 0;
    int signIns = 0;
    int signOuts = 0;

private:
    std::shared_ptr<Sleeper> m_sleeper;
};
