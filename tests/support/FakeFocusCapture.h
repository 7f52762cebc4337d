/*
 * Hands out focus targets that a test has prepared and counts the live and per-application
 * captures. A test usually builds a target with makeTarget() and places it in liveFocus or
 * focusInApplication, from where the capture methods return it. Fallback targets are instead built
 * on demand from the application passed in.
 */
#pragma once

#include "Protocols/FocusCapturing.h"
#include "support/FakeAccessibility.h"
#include "support/FakeWorkspace.h"
#include "Utilities/Clock.h"

#include <QHash>

// Focus capture whose answers a test sets: the desktop-wide focus and the focus inside each
// application (by process id). Targets are stamped with the injected clock.
class FakeFocusCapture final : public FocusCapturing {
public:
    explicit FakeFocusCapture(std::shared_ptr<Clock> clock) : m_clock(std::move(clock)) {}

    // Only builds the target and does not make it the current focus. A null application gives
    // process id 0 and no bundle identifier or name. Each target gets its own new fake element and
    // takes both wall-clock and monotonic times from the injected clock.
    std::shared_ptr<FocusedTarget> makeTarget(const std::shared_ptr<FakeRunningApplication>& application,
                                              QString role = QStringLiteral("AXTextField"),
                                              std::optional<QString> subrole = std::nullopt) const {
        return std::make_shared<FocusedTarget>(
            application ? application->processIdentifier() : 0, application ? application->bundleIdentifier() : std::nullopt,
            application ? application->localizedName() : std::nullopt, application,
            std::make_shared<FakeAccessibleElement>(), std::move(role), std::move(subrole), m_clock->now(),
            m_clock->monotonicNow());
    }

    std::shared_ptr<FocusedTarget> captureFocusedTarget() override {
        ++liveCaptures;
        return liveFocus;
    }
    // The application must not be null. One without an entry under its process id gives a null
    // target, and the attempt is still counted.
    std::shared_ptr<FocusedTarget> captureFocusedTarget(const std::shared_ptr<RunningApplication>& application) override {
        ++applicationCaptures;
        return focusInApplication.value(application->processIdentifier());
    }
    // Ignores focusInApplication and adds to neither counter. The target is kept in lastFallback
    // so a test can check that the very same object was used later.
    std::shared_ptr<FocusedTarget> applicationFallbackTarget(const std::shared_ptr<RunningApplication>& application) override {
        auto target = std::make_shared<FocusedTarget>(
            application->processIdentifier(), application->bundleIdentifier(), application->localizedName(), application,
            std::make_shared<FakeAccessibleElement>(), QStringLiteral("AXApplication"), std::nullopt, m_clock->now(),
            m_clock->monotonicNow());
        lastFallback = target;
        return target;
    }

    std::shared_ptr<FocusedTarget> liveFocus;
    QHash<qint32, std::shared_ptr<FocusedTarget>> focusInApplication;
    std::shared_ptr<FocusedTarget> lastFallback;
    int liveCaptures = 0;
    int applicationCaptures = 0;

private:
    std::shared_ptr<Clock> m_clock;
};
