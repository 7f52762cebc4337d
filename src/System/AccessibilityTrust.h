#pragma once

// Whether the system lets this process read and change other applications' text fields, and
// the request that asks for it.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;
    // Does not fail: a denied, undecided or unreachable answer reads false.
    virtual bool isProcessTrusted() = 0;
    // Asks the system to grant it; the answer is read again afterwards with isProcessTrusted().
    virtual void requestTrust() = 0;
};
