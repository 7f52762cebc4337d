#pragma once

#include <QCollator>
#include <QList>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <numeric>
#include <vector>

// The library's one order: ascending `order`, then the title (a category's name) by the
// locale's case-insensitive comparison; a stable sort, so ties keep their previous order.
class LibraryOrdering {
public:
    explicit LibraryOrdering(const QLocale& locale = QLocale());

    template <typename T, typename TitleOf>
    void sort(QList<T>& items, TitleOf titleOf) const {
        std::vector<qsizetype> index(static_cast<size_t>(items.size()));
        std::iota(index.begin(), index.end(), qsizetype(0));
        // Keys are made once per element: comparing them is far cheaper than collating pairs.
        if (m_plain) {
            // The C locale's collator only folds case in compare(), so the keys are folded here.
            std::vector<QString> keys;
            keys.reserve(index.size());
            for (const T& item : items) keys.push_back(titleOf(item).toCaseFolded());
            std::stable_sort(index.begin(), index.end(), [&](qsizetype a, qsizetype b) {
                if (items[a].order != items[b].order) return items[a].order < items[b].order;
                return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
            });
        } else {
            std::vector<QCollatorSortKey> keys;
            keys.reserve(index.size());
            for (const T& item : items) keys.push_back(m_collator.sortKey(titleOf(item)));
            std::stable_sort(index.begin(), index.end(), [&](qsizetype a, qsizetype b) {
                if (items[a].order != items[b].order) return items[a].order < items[b].order;
                return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
            });
        }
        QList<T> sorted;
        sorted.reserve(items.size());
        for (qsizetype i : index) sorted.append(std::move(items[i]));
        items = std::move(sorted);
    }

private:
    QCollator m_collator;
    bool m_plain; // the C locale: Qt's collator then ignores case only in compare(), not in keys
};
