#pragma once

#include "System/EventPostingAccess.h"

// Event-posting access that a test sets; counts the preflights and the requests.
class FakeEventPostingAccess final : public EventPostingAccess {
public:
    bool granted = false;
    int preflights = 0;
    int requests = 0;

    bool preflight() override {
        ++preflights;
        return granted;
    }
    bool request() override {
        ++requests;
        return granted;
    }
};
