/*
 * Holds the registration as a flag and counts the calls that try to change it, so a test can check
 * both the state and the attempts.
 */
#pragma once

#include "System/LoginItem.h"
#include "Utilities/KestavineError.h"
#include "Utilities/MessageError.h"

#include <QString>

#include <optional>

// A login item in memory; `failure` makes every change throw it.
class FakeLoginItem final : public LoginItem {
public:
    bool registered = false;
    std::optional<QString> failure;
    int registerCalls = 0;
    int unregisterCalls = 0;

    bool isRegistered() const override { return registered; }
    void registerItem() override {
        // Counted before the throw: a failed call is recorded, while registered keeps its old
        // value.
        ++registerCalls;
        if (failure) throw MessageError(*failure);
        registered = true;
    }
    void unregisterItem() override {
        ++unregisterCalls;
        if (failure) throw MessageError(*failure);
        registered = false;
    }
};
