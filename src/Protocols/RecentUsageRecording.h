#pragma once

#include "Models/PromptItem.h"
#include "Models/SkillItem.h"

#include <QString>
#include <QStringList>

#include <optional>

// The recent-usage store as the state hub uses it: record a use, read the ids newest first.
class RecentUsageRecording {
public:
    virtual ~RecentUsageRecording() = default;
    virtual void record(const PromptItem& prompt, const std::optional<QString>& categoryName) = 0;
    virtual void record(const SkillItem& skill) = 0;
    virtual QStringList recentIDs() const = 0;
    virtual QStringList recentSkillIDs() const = 0;
};
