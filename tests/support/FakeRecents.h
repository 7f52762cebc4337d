/*
 * Keeps recent prompts and skills as two id lists and builds the full records from them on
 * request. Each record() call updates its list and the log, then signals the change, so a listener
 * that reads back at once sees the new order. A test may also fill the lists directly, which
 * signals nothing.
 */
#pragma once

#include "Protocols/RecentUsageRecording.h"
#include "Utilities/ObservableObject.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>

// Recent uses in memory, newest first. A use's time is the one `usedAt` gives it; an id without
// one counts as used a minute earlier than the one listed before it.
class FakeRecents final : public ObservableObject, public RecentUsageRecording {
public:
    void record(const PromptItem& prompt, const std::optional<QString>& categoryName) override {
        // Taking the id out first makes a repeated use move to the front and not appear twice.
        promptIDs.removeAll(prompt.id);
        promptIDs.prepend(prompt.id);
        log.append(QStringLiteral("prompt:") + prompt.id + QLatin1Char('/') + categoryName.value_or(QStringLiteral("-")));
        Q_EMIT objectWillChange();
    }
    void record(const SkillItem& skill) override {
        skillIDs.removeAll(skill.id);
        skillIDs.prepend(skill.id);
        log.append(QStringLiteral("skill:") + skill.id);
        Q_EMIT objectWillChange();
    }
    QStringList recentIDs() const override { return promptIDs; }
    QStringList recentSkillIDs() const override { return skillIDs; }
    QList<RecentPromptRecord> recentPromptRecords() const override {
        QList<RecentPromptRecord> records;
        // The id also fills the second field, and the position in the list goes to timeOf() to
        // give the time.
        for (qsizetype i = 0; i < promptIDs.size(); ++i)
            records.append({promptIDs[i], promptIDs[i], std::nullopt, QString(), timeOf(promptIDs[i], i)});
        return records;
    }
    QList<RecentSkillRecord> recentSkillRecords() const override {
        QList<RecentSkillRecord> records;
        for (qsizetype i = 0; i < skillIDs.size(); ++i)
            records.append({skillIDs[i], skillIDs[i], QString(), timeOf(skillIDs[i], i)});
        return records;
    }
    ObservableObject* announcer() override { return this; }

    QStringList promptIDs;
    QStringList skillIDs;
    QHash<QString, QDateTime> usedAt;
    QStringList log;

private:
    QDateTime timeOf(const QString& id, qsizetype position) const {
        // A fixed base keeps the times independent of the clock. Without an entry in usedAt,
        // position 0 gives 12:00 UTC and position 2 gives 11:58; prompts and skills count
        // separately, so the heads of both lists share a time.
        static const QDateTime base(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
        return usedAt.value(id, base.addSecs(-60 * position));
    }
};
