#pragma once

#include "System/AccessibilityTrust.h"

// Accessibility through AT-SPI: granted when the accessibility bus launcher answers on the session
// bus, hands out the bus address and reports org.a11y.Status.IsEnabled true. The request turns
// IsEnabled on (which starts the accessibility bus on demand).
class AtspiAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isProcessTrusted() override;
    void requestTrust() override;
};
