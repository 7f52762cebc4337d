#pragma once

#include "Models/PromptItem.h"
#include "Models/RecentPromptRecord.h"
#include "Models/RecentSkillRecord.h"
#include "Models/SkillItem.h"
#include "Protocols/RecentUsageRecording.h"
#include "Services/Local/UserDefaults.h"
#include "Utilities/Clock.h"
#include "Utilities/Published.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

// The prompts and skills used most recently, newest first, at most 20 of each, kept in the user
// defaults store as JSON arrays and written after every change.
class RecentUsageStore final : public ObservableObject, public RecentUsageRecording {
    Q_OBJECT
public:
    static inline const QString promptsKey = QStringLiteral("recentPromptRecords");
    static inline const QString skillsKey = QStringLiteral("recentSkillRecords");
    static constexpr int cap = 20;

    explicit RecentUsageStore(UserDefaults& defaults = UserDefaults::standard(),
                              std::shared_ptr<Clock> clock = Clock::system());

    Published<QList<RecentPromptRecord>> recents{this};
    Published<QList<RecentSkillRecord>> recentSkills{this};

    void record(const PromptItem& prompt, const std::optional<QString>& categoryName) override;
    void record(const SkillItem& skill) override;
    QStringList recentIDs() const override;
    QStringList recentSkillIDs() const override;
    QList<RecentPromptRecord> recentPromptRecords() const override { return recents(); }
    QList<RecentSkillRecord> recentSkillRecords() const override { return recentSkills(); }
    ObservableObject* announcer() override { return this; }

    // One line of at most 110 user-perceived characters: line feeds become spaces, and a text
    // of 111 or more characters is cut to 107 followed by "...".
    static QString preview(const QString& text);

private:
    void load();
    void loadSkills();
    void save();
    void saveSkills();

    UserDefaults& m_defaults;
    std::shared_ptr<Clock> m_clock;
};
