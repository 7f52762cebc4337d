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
        const auto title = [&](qsizetype i) -> const QString& { return titleOf(read[i]); };
        if (m_locale.language() == QLocale::C) {
            const TitleOrder::FoldedKeys keys(count, title, kFoldChunk);
            sortBy(items, [&](qsizetype a, qsizetype b) { return keys.compare(a, b); });
            return;
        }
        // The keys are made in small chunks, so that the threads that run share them out.
        std::vector<TitleOrder::Key> keys(static_cast<size_t>(count));
        ParallelChunks::run(ParallelChunks::bounds(count, kKeyChunk, 4), [&](qsizetype begin, qsizetype end) {
            const QCollator& collator = TitleOrder::threadCollator(m_locale);
            const bool folds = TitleOrder::foldsTitles(collator);
            for (qsizetype i = begin; i < end; ++i) keys[static_cast<size_t>(i)] = TitleOrder::Key(collator, folds, title(i));
        });
        sortBy(items, [&](qsizetype a, qsizetype b) {
            return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]);
        });
    }

private:
    // Sorts by `order`, then by compareTitles(a, b) of the items' places: each thread's chunk is
    // sorted, then neighbouring parts are merged, the left one first on ties, which keeps the
    // sort stable.
    template <typename T, typename CompareTitles>
    static void sortBy(QList<T>& items, CompareTitles compareTitles) {
        const qsizetype count = items.size();
        std::vector<qint64> orders(static_cast<size_t>(count));
        for (qsizetype i = 0; i < count; ++i) orders[static_cast<size_t>(i)] = items[i].order;
        std::vector<qsizetype> index(static_cast<size_t>(count));
        std::iota(index.begin(), index.end(), qsizetype(0));
        const auto before = [&](qsizetype a, qsizetype b) {
            const qint64 oa = orders[static_cast<size_t>(a)], ob = orders[static_cast<size_t>(b)];
            if (oa != ob) return oa < ob;
            return compareTitles(a, b) < 0;
        };
        std::vector<qsizetype> bounds = ParallelChunks::bounds(count, kChunk);
        ParallelChunks::run(bounds, [&](qsizetype begin, qsizetype end) {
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

    // Below these a part is not worth a thread: waking one can take longer than the work.
    static constexpr qsizetype kChunk = 4096;      // items sorted
    static constexpr qsizetype kKeyChunk = 128;    // collation keys made (costly)
    static constexpr qsizetype kFoldChunk = 8192;  // titles folded (cheap)

    QLocale m_locale;
};
