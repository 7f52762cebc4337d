#pragma once

#include "Models/PromptItem.h"
#include "Models/RecentPromptRecord.h"
#include "Models/RecentSkillRecord.h"
#include "Models/SkillItem.h"

#include <QString>
#include <QList>
#include <QStringList>

#include <optional>

class ObservableObject;

// The recent-usage store as the hub and the views use it: record a use, read the uses newest first.
class RecentUsageRecording {
public:
    virtual ~RecentUsageRecording() = default;
    virtual void record(const PromptItem& prompt, const std::optional<QString>& categoryName) = 0;
    virtual void record(const SkillItem& skill) = 0;
    virtual QStringList recentIDs() const = 0;
    virtual QStringList recentSkillIDs() const = 0;
    // The records themselves, newest first.
    virtual QList<RecentPromptRecord> recentPromptRecords() const = 0;
    virtual QList<RecentSkillRecord> recentSkillRecords() const = 0;
    // Announces every change of the lists; views re-render on it.
    virtual ObservableObject* announcer() { return nullptr; }
};
