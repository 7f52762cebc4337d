#pragma once

#include "Models/PromptItem.h"
#include "Models/RenderedPrompt.h"
#include "Models/SkillItem.h"

#include <QString>

#include <optional>

// What a failed insertion leaves behind so the user can copy instead. No equality.
struct InsertionRecovery {
    RenderedPrompt renderedPrompt;
    std::optional<PromptItem> prompt;
    std::optional<SkillItem> skill;

    QString actionTitle() const;
};
