#pragma once

#include <QtGlobal>

#include <chrono>

// How long the accessibility interface may keep the panel waiting: every call's time-out, the
// rule that tells a time-out from a quick failure, and the bounds of a search for the focus.
struct AtspiLimits {
    static constexpr std::chrono::milliseconds callTimeout{250};
    // A failed call that took at least this long timed out: the application does not answer.
    static constexpr std::chrono::milliseconds giveUpAfter{callTimeout - std::chrono::milliseconds(20)};
    // A search for the focus inside one application stops after this many elements or this long.
    static constexpr int searchNodeLimit = 1500;
    static constexpr std::chrono::milliseconds searchTimeLimit{600};
    // The hot key's keyboard grab takes the focus from a GTK field until the keys are released;
    // a field that lost its focus this recently, with none gained since, still counts as focused.
    static constexpr std::chrono::milliseconds focusLostToAGrab{500};

    static constexpr bool timedOut(qint64 elapsedMs) { return elapsedMs >= giveUpAfter.count(); }
};
