#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Models/SkillItem.h"
#include "Utilities/TitleOrder.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <numeric>
#include <vector>

// The library's one order: ascending `order`, then the title (a category's name) by the
// locale's case-insensitive comparison; a stable sort, so ties keep their previous order. Any
// thread may sort: each uses a collator of its own.
class LibraryOrdering {
public:
    explicit LibraryOrdering(const QLocale& locale = QLocale());

    // The three lists of the library, by name (categories) or title.
    void sort(QList<PromptCategory>& items) const {
        sort(items, [](const PromptCategory& c) -> const QString& { return c.name; });
    }
    void sort(QList<PromptItem>& items) const {
        sort(items, [](const PromptItem& p) -> const QString& { return p.title; });
    }
    void sort(QList<SkillItem>& items) const {
        sort(items, [](const SkillItem& s) -> const QString& { return s.title; });
    }

    template <typename T, typename TitleOf>
    void sort(QList<T>& items, TitleOf titleOf) const {
        const QList<T>& read = items;
        const TitleOrder::Keys keys(TitleOrder::threadCollator(m_locale), read.size(), [&](qsizetype i) -> const QString& { return titleOf(read[i]); });
        std::vector<qsizetype> index(static_cast<size_t>(read.size()));
        std::iota(index.begin(), index.end(), qsizetype(0));
        std::stable_sort(index.begin(), index.end(), [&](qsizetype a, qsizetype b) {
            if (read[a].order != read[b].order) return read[a].order < read[b].order;
            return keys.compare(a, b) < 0;
        });
        QList<T> sorted;
        sorted.reserve(items.size());
        for (qsizetype i : index) sorted.append(std::move(items[i]));
        items = std::move(sorted);
    }

private:
    QLocale m_locale;
};
