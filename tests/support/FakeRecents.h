#pragma once

#include "Protocols/RecentUsageRecording.h"

#include <QStringList>

// Recent uses in memory, newest first.
class FakeRecents final : public RecentUsageRecording {
public:
    void record(const PromptItem& prompt, const std::optional<QString>& categoryName) override {
        promptIDs.removeAll(prompt.id);
        promptIDs.prepend(prompt.id);
        log.append(QStringLiteral("prompt:") + prompt.id + QLatin1Char('/') + categoryName.value_or(QStringLiteral("-")));
    }
    void record(const SkillItem& skill) override {
        skillIDs.removeAll(skill.id);
        skillIDs.prepend(skill.id);
        log.append(QStringLiteral("skill:") + skill.id);
    }
    QStringList recentIDs() const override { return promptIDs; }
    QStringList recentSkillIDs() const override { return skillIDs; }

    QStringList promptIDs;
    QStringList skillIDs;
    QStringList log;
};
