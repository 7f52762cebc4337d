#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Utilities/RankedList.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The one ranking of prompts for what the user typed.
namespace PromptSearchRanker {

// With a blank query: every candidate, recent ones first in recent order, then by order and title.
// Otherwise the matching candidates by score (title, text and category name), higher first, then
// by title. The candidates are the prompts of the selected category, or all of them.
//
// The result refers into `prompts`; a view reads the rows it paints from it (first(6) for the
// picker's section, at(row) for a list). Pass the library store's list itself, whole, and
// narrow it with `selectedCategoryID`: search data is kept per prompt of the list last ranked
// and brought up to date prompt by prompt, so the same list, or one with a few changed prompts,
// ranks without recomputing the rest.
RankedList<PromptItem> rankedPrompts(const QString& query, const QList<PromptItem>& prompts,
                                     const QHash<QString, PromptCategory>& categoriesByID,
                                     const QStringList& recentIDs, const std::optional<QString>& selectedCategoryID);

// Drops the search data kept for the last list (for instance after sign-out).
void forgetSearchData();

// The same ranking computed from scratch on every call (every field lowercased, titles compared
// pairwise). Results are identical; the benchmark and tests measure the cached form against it.
QList<PromptItem> plainRankedPrompts(const QString& query, const QList<PromptItem>& prompts,
                                     const QHash<QString, PromptCategory>& categoriesByID,
                                     const QStringList& recentIDs, const std::optional<QString>& selectedCategoryID);

} // namespace PromptSearchRanker
