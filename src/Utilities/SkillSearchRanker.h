#pragma once

#include "Models/SkillItem.h"
#include "Utilities/RankedList.h"

#include <QList>
#include <QString>
#include <QStringList>

// The one ranking of skills for what the user typed.
namespace SkillSearchRanker {

// As the prompt ranking, without a category filter; the scored fields are the title, the source
// file name and the text. The result refers into `skills` and search data is kept per skill, as
// for prompts: pass the library store's list and read the rows that are painted.
RankedList<SkillItem> rankedSkills(const QString& query, const QList<SkillItem>& skills, const QStringList& recentIDs);

// Drops the search data kept for the last list.
void forgetSearchData();

// The same ranking computed from scratch on every call; results are identical.
QList<SkillItem> plainRankedSkills(const QString& query, const QList<SkillItem>& skills, const QStringList& recentIDs);

} // namespace SkillSearchRanker
