#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The one ranking of prompts for what the user typed.
namespace PromptSearchRanker {

// With a blank query: every candidate, recent ones first in recent order, then by order and title.
// Otherwise the matching candidates by score (title, text and category name), higher first, then
// by title. Lowercased fields, title ranks and character filters are kept per library list, so
// repeated queries against the same list do not recompute them.
QList<PromptItem> rankedPrompts(const QString& query, const QList<PromptItem>& prompts,
                                const QHash<QString, PromptCategory>& categoriesByID, const QStringList& recentIDs,
                                const std::optional<QString>& selectedCategoryID);

// The same ranking computed from scratch on every call (every field lowercased, titles compared
// pairwise). Results are identical; the benchmark and tests measure the cached form against it.
QList<PromptItem> plainRankedPrompts(const QString& query, const QList<PromptItem>& prompts,
                                     const QHash<QString, PromptCategory>& categoriesByID,
                                     const QStringList& recentIDs, const std::optional<QString>& selectedCategoryID);

} // namespace PromptSearchRanker
