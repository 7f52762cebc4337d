#pragma once

#include "Models/SkillItem.h"

#include <QList>
#include <QString>
#include <QStringList>

// The one ranking of skills for what the user typed.
namespace SkillSearchRanker {

// As the prompt ranking, without a category filter; the scored fields are the title, the source
// file name and the text. Search data is kept per library list.
QList<SkillItem> rankedSkills(const QString& query, const QList<SkillItem>& skills, const QStringList& recentIDs);

// The same ranking computed from scratch on every call; results are identical.
QList<SkillItem> plainRankedSkills(const QString& query, const QList<SkillItem>& skills, const QStringList& recentIDs);

} // namespace SkillSearchRanker
