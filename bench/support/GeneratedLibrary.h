#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Models/SkillItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

// A library as a user might hold it, made the same way on every run: prompts with titles of about
// 40 characters and texts of about 1,000 (1 KB of UTF-8; a few words outside ASCII, a few
// placeholders), 50 categories, 20 recent ids, one skill for every five prompts. Ids are 20
// characters as the server makes them.
struct GeneratedLibrary {
    QList<PromptCategory> categoryList;
    QHash<QString, PromptCategory> categories;
    QList<PromptItem> prompts; // in the order the server lists them
    QStringList recentPromptIDs;
    QList<SkillItem> skills;
    QStringList recentSkillIDs;

    static const GeneratedLibrary& ofSize(int promptCount);

    // The list answers of one collection as Firestore sends them, `pageSize` documents a page,
    // each page but the last naming the next page's token ("page-<n>").
    static QList<QByteArray> pages(const QList<PromptItem>& prompts, int pageSize = 500);
    static QList<QByteArray> pages(const QList<PromptCategory>& categories, int pageSize = 500);
    static QList<QByteArray> pages(const QList<SkillItem>& skills, int pageSize = 500);

    // The same prompt with another title and text.
    static PromptItem changed(const PromptItem& prompt, int variant);
};
