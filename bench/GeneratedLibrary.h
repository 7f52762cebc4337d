#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Models/SkillItem.h"

#include <QHash>
#include <QList>
#include <QStringList>

// A generated library for the benchmarks: 10,000 prompts (titles of about 40 characters, texts
// of about 1,000 characters with a few placeholders) in 50 categories, 2,000 skills and 20
// recent ids of each kind, drawn from a fixed vocabulary with a Zipf-like frequency so that a
// four-letter query matches some of the library rather than nearly all of it. The same seed
// gives the same library.
namespace GeneratedLibrary {

struct Library {
    QList<PromptItem> prompts;
    QHash<QString, PromptCategory> categories;
    QStringList recentPromptIDs;
    QList<SkillItem> skills;
    QStringList recentSkillIDs;
    // The categories in the order they were made ("cat-0" to "cat-49").
    QList<PromptCategory> categoryList;
};

Library make(unsigned seed);

} // namespace GeneratedLibrary
