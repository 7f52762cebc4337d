#pragma once

#include <chrono>

// Every wait of a delivery, in one table.
struct DeliveryWaits {
    // The longest wait for the window manager to confirm that the target is active again.
    static constexpr std::chrono::milliseconds activation{150};
    // Between the target becoming active and the paste key stroke.
    static constexpr std::chrono::milliseconds beforeStroke{180};
    // After the key stroke, before the clipboard is put back: the least time, even when the
    // target asked for the text at once.
    static constexpr std::chrono::milliseconds afterStroke{180};
    // How much longer the text stays on the clipboard for a target that has not asked for it yet
    // (a confirmation dialog of the target may hold the paste).
    static constexpr std::chrono::milliseconds untilTaken{10000};
    // Once the target has asked, how long its requests must have stopped before the clipboard is
    // put back: a target may ask again in another format when the first is not served.
    static constexpr std::chrono::milliseconds requestsQuiet{150};
    // How often that wait looks whether the target asked.
    static constexpr std::chrono::milliseconds takenPoll{10};
};
