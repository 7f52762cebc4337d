/*
 * Plays an account service for code that watches sign-in state. signIn() clears the old error,
 * raises the authenticating flag, waits on the injected sleeper and then publishes either a user
 * or an error; observers see each step through the Published members.
 */
#pragma once

#include "Protocols/AccountProviding.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Sleeper.h"

#include <chrono>

// An account whose sign-in takes a (virtual) while and then publishes `nextUser`; `failure`
// makes it publish that message instead.
class FakeAccount final : public ObservableObject, public AccountProviding {
public:
    explicit FakeAccount(std::shared_ptr<Sleeper> sleeper) : m_sleeper(std::move(sleeper)) {}

    Published<std::optional<KestavineUserSession>>& signedInUser() override { return user; }
    bool isSigningIn() const override { return authenticating(); }
    std::optional<QString> signInErrorMessage() const override { return errorMessage(); }
    ObservableObject* announcer() override { return this; }
    void start() override { ++starts; }
    QCoro::Task<> signIn(QWindow* window) override {
        ++signIns;
        lastWindow = window;
        errorMessage = std::nullopt;
        authenticating = true;
        // With no delay the coroutine never suspends, so the outcome is already published when
        // signIn() returns to its caller.
        if (signInDelay.count() > 0) co_await m_sleeper->sleep(signInDelay);
        authenticating = false;
        // Read after the wait, as is nextUser, so a test can still choose the outcome while a
        // sign-in is pending. A failure leaves the current user as it was.
        if (failure) {
            errorMessage = failure;
            co_return;
        }
        user = nextUser;
    }
    // Does not cancel a waiting sign-in, which still publishes its outcome later.
    void signOut() override {
        ++signOuts;
        user = std::nullopt;
        errorMessage = std::nullopt;
    }

    Published<std::optional<KestavineUserSession>> user{this};
    Published<bool> authenticating{this, false};
    Published<std::optional<QString>> errorMessage{this};
    std::optional<QString> failure;
    std::optional<KestavineUserSession> nextUser = KestavineUserSession{QStringLiteral("uid-1"), QStringLiteral("a@example.com"), std::nullopt, std::nullopt};
    std::chrono::milliseconds signInDelay{0};
    QWindow* lastWindow = nullptr;
    int starts = 0;
    int signIns = 0;
    int signOuts = 0;

private:
    std::shared_ptr<Sleeper> m_sleeper;
};
