#pragma once

#include "System/AccessibilityTrust.h"

// Accessibility trust that a test sets; counts the reads and the requests.
class FakeAccessibilityTrust final : public AccessibilityTrust {
public:
    bool trusted = false;
    // Whether a request grants it at once.
    bool requestGrants = false;
    int reads = 0;
    int requests = 0;

    bool isProcessTrusted() override {
        ++reads;
        return trusted;
    }
    void requestTrust() override {
        ++requests;
        if (requestGrants) trusted = true;
    }
};
