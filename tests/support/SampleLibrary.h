/*
 * Each call builds new lists with fixed ids, so a test can change its copy without touching
 * another's. Prompts are tied to categories by id alone, which means categories() and prompts()
 * have to be changed together. The number in each entry is its order, counted from 0 within its
 * own list.
 */
#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Models/SkillItem.h"

#include <QList>

// A small library that reads like a person's: three categories, prompts with and without
// placeholders, two skills (one imported from a file).
namespace SampleLibrary {

// Each id here is used by at least one prompt below; renaming one only here would leave those
// prompts without a category.
inline QList<PromptCategory> categories() {
    return {{QStringLiteral("c-mail"), QStringLiteral("Email"), QStringLiteral("#F59E0B"), 0, std::nullopt},
            {QStringLiteral("c-code"), QStringLiteral("Coding"), QStringLiteral("#10B981"), 1, std::nullopt},
            {QStringLiteral("c-write"), QStringLiteral("Writing"), QStringLiteral("#3B82F6"), 2, std::nullopt}};
}

// The order runs through the whole list and not within a category: "c-mail" holds 0 and 3,
// "c-code" 1 and 4, "c-write" 2. "p-summary" has a placeholder in its title that returns in its
// text, and "p-reply" has two in its text alone; the other three have none.
inline QList<PromptItem> prompts() {
    return {
        {QStringLiteral("p-reply"), QStringLiteral("Polite reply"),
         QStringLiteral("Thank you for your message. I will get back to you by {{day}}.\nBest regards,\n{{name}}"),
         QStringLiteral("c-mail"), 0, std::nullopt},
        {QStringLiteral("p-review"), QStringLiteral("Code review checklist"),
         QStringLiteral("Review this change for correctness, naming, tests and error handling. List the problems first, "
                        "then the suggestions, each with the line it concerns."),
         QStringLiteral("c-code"), 1, std::nullopt},
        {QStringLiteral("p-summary"), QStringLiteral("Summarise for {{audience}}"),
         QStringLiteral("Summarise the following text for {{audience}} in five bullet points:\n\n{{text}}"),
         QStringLiteral("c-write"), 2, std::nullopt},
        {QStringLiteral("p-status"), QStringLiteral("Weekly status update"),
         QStringLiteral("Done this week, planned next week, blocked on."), QStringLiteral("c-mail"), 3, std::nullopt},
        {QStringLiteral("p-commit"), QStringLiteral("Commit message"),
         QStringLiteral("Write a commit message: a short summary line, a blank line, then why the change was made."),
         QStringLiteral("c-code"), 4, std::nullopt},
    };
}

// The value after the text is the source file: absent for the first skill, "sql-review.md" for the
// second, so both cases are covered.
inline QList<SkillItem> skills() {
    return {{QStringLiteral("s-tone"), QStringLiteral("House style"),
             QStringLiteral("Write in plain British English. Short sentences. No jargon."), std::nullopt, 0, std::nullopt},
            {QStringLiteral("s-sql"), QStringLiteral("SQL reviewer"),
             QStringLiteral("You review SQL for injection, missing indexes and needless scans."), QStringLiteral("sql-review.md"), 1,
             std::nullopt}};
}

} // namespace SampleLibrary
