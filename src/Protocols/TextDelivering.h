#pragma once

#include "Models/FocusedTarget.h"
#include "Models/InsertionResult.h"
#include "Models/RenderedPrompt.h"

#include <QCoroTask>

#include <memory>

// The insertion service as the state hub uses it: deliver rendered text by the preferred
// method. Never throws; overlapping deliveries are serialised inside.
class TextDelivering {
public:
    virtual ~TextDelivering() = default;
    virtual QCoro::Task<InsertionResult> insert(RenderedPrompt rendered, std::shared_ptr<FocusedTarget> target) = 0;
};
