/*
 * Answers the questions asked of a running application from values fixed at construction, apart
 * from termination, which a test can switch at any time. The element class adds nothing to its
 * base.
 */
#pragma once

#include "System/AccessibleElement.h"
#include "System/RunningApplication.h"

#include <memory>
#include <optional>

// A running application whose identity and termination a test sets.
class FakeRunningApplication final : public RunningApplication {
public:
    FakeRunningApplication(qint32 pid, std::optional<QString> bundleID, std::optional<QString> name)
        : m_pid(pid), m_bundleID(std::move(bundleID)), m_name(std::move(name)) {}
    qint32 processIdentifier() const override { return m_pid; }
    std::optional<QString> bundleIdentifier() const override { return m_bundleID; }
    std::optional<QString> localizedName() const override { return m_name; }
    bool isTerminated() const override { return terminated; }

    // Read at each isTerminated() call, so setting it midway makes the application look gone to
    // code that already holds it.
    bool terminated = false;

private:
    qint32 m_pid;
    std::optional<QString> m_bundleID;
    std::optional<QString> m_name;
};

// An element that stands for nothing.
class FakeAccessibleElement final : public AccessibleElement {};
