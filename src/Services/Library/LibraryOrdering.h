#pragma once

#include "Models/PromptCategory.h"
#include "Models/PromptItem.h"
#include "Models/SkillItem.h"
#include "Utilities/ParallelChunks.h"
#include "Utilities/TitleOrder.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <numeric>
#include <vector>

// The library's one order: ascending `order`, then the title (a category's name) by the
// locale's case-insensitive comparison; a stable sort, so ties keep their previous order. Any
// thread may sort; a large list is sorted on several, each with a collator of its own.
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
        const qsizetype count = items.size();
        const T* read = items.constData();
        std::vector<TitleOrder::Key> keys(static_cast<size_t>(count));
        std::vector<qsizetype> index(static_cast<size_t>(count));
        std::iota(index.begin(), index.end(), qsizetype(0));
        const auto before = [&](qsizetype a, qsizetype b) {
            if (read[a].order != read[b].order) return read[a].order < read[b].order;
            return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
        };
        // Each chunk makes its keys and sorts its part; neighbouring parts are merged, the left
        // one first on ties, which keeps the sort stable.
        std::vector<qsizetype> bounds = ParallelChunks::bounds(count, kChunk);
        ParallelChunks::run(bounds, [&](qsizetype begin, qsizetype end) {
            const QCollator& collator = TitleOrder::threadCollator(m_locale);
            for (qsizetype i = begin; i < end; ++i) keys[static_cast<size_t>(i)] = TitleOrder::Key(collator, titleOf(read[i]));
            std::stable_sort(index.begin() + begin, index.begin() + end, before);
        });
        while (bounds.size() > 2) {
            std::vector<qsizetype> merged{0};
            for (size_t c = 0; c + 1 < bounds.size(); c += 2) {
                const qsizetype end = bounds[std::min(c + 2, bounds.size() - 1)];
                std::inplace_merge(index.begin() + bounds[c], index.begin() + bounds[c + 1], index.begin() + end, before);
                merged.push_back(end);
            }
            bounds = std::move(merged);
        }
        QList<T> sorted;
        sorted.reserve(count);
        for (qsizetype i : index) sorted.append(std::move(items[i]));
        items = std::move(sorted);
    }

private:
    static constexpr qsizetype kChunk = 1024;

    QLocale m_locale;
};
