#pragma once

#include "Utilities/TitleOrder.h"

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
        const QList<T>& read = items;
        const TitleOrder::Keys keys(m_collator, read.size(), [&](qsizetype i) -> const QString& { return titleOf(read[i]); });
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
    QCollator m_collator;
};
