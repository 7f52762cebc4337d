#pragma once

#include <QList>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

// Where a ranking places one item of the list it ranked: the keys order the results, and the
// index names the item.
struct RankKey {
    qint64 first = 0;  // recent position (empty query) or the negated score
    qint64 second = 0; // order (empty query)
    int titleRank = 0;
    int index = 0; // in the ranked list; also keeps the order stable

    friend bool operator<(const RankKey& a, const RankKey& b) {
        if (a.first != b.first) return a.first < b.first;
        if (a.second != b.second) return a.second < b.second;
        if (a.titleRank != b.titleRank) return a.titleRank < b.titleRank;
        return a.index < b.index;
    }
};

// The result of a ranking: the items that matched, in ranked order, as references into the list
// that was ranked (which it shares, so it copies nothing). Rows are put in order only as far as
// they are read: a view asks for the rows it paints (first(6), at(row), or a loop over the
// rows it shows) and the rest stay unsorted. Keep it no longer than until the library or the
// query changes; it holds the list it ranked. Not for use by two threads at once.
template <typename Item>
class RankedList {
public:
    RankedList() = default;
    RankedList(QList<Item> items, std::vector<RankKey> keys) : m_items(std::move(items)), m_keys(std::move(keys)) {}

    qsizetype size() const { return qsizetype(m_keys.size()); }
    bool isEmpty() const { return m_keys.empty(); }

    // The item at this row of the ranking (0 is the best).
    const Item& at(qsizetype row) const { return m_items[libraryIndex(row)]; }
    const Item& operator[](qsizetype row) const { return at(row); }
    // Its index in the list that was ranked.
    qsizetype libraryIndex(qsizetype row) const {
        orderRows(row + 1);
        return m_keys[size_t(row)].index;
    }

    // Copies of the first `count` rows (all of them when there are fewer).
    QList<Item> first(qsizetype count) const {
        count = std::min(count, size());
        QList<Item> rows;
        rows.reserve(count);
        for (qsizetype row = 0; row < count; ++row) rows.append(at(row));
        return rows;
    }
    QList<Item> toList() const { return first(size()); }

    // The best-ranked item for which `accept` holds, without ordering the rows; nullptr when none.
    template <typename Accept>
    const Item* bestWhere(Accept accept) const {
        const RankKey* best = nullptr;
        for (const RankKey& key : m_keys)
            if ((!best || key < *best) && accept(m_items[key.index])) best = &key;
        return best ? &m_items[best->index] : nullptr;
    }

    // The rows in order, for a loop over all of them.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Item;
        using difference_type = std::ptrdiff_t;
        using pointer = const Item*;
        using reference = const Item&;
        const_iterator(const RankedList* list, qsizetype row) : m_list(list), m_row(row) {}
        reference operator*() const { return m_list->at(m_row); }
        pointer operator->() const { return &m_list->at(m_row); }
        const_iterator& operator++() {
            ++m_row;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++m_row;
            return old;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_row == b.m_row; }

    private:
        const RankedList* m_list;
        qsizetype m_row;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    // Sorts the rows up to `rows`, and some beyond, so that reading row after row stays cheap.
    void orderRows(qsizetype rows) const {
        if (rows <= m_ordered) return;
        const qsizetype upTo = std::min(size(), std::max({rows, 2 * m_ordered, qsizetype(16)}));
        // The rows before m_ordered are the smallest keys already, in order.
        std::partial_sort(m_keys.begin() + m_ordered, m_keys.begin() + upTo, m_keys.end());
        m_ordered = upTo;
    }

    QList<Item> m_items;
    mutable std::vector<RankKey> m_keys;
    mutable qsizetype m_ordered = 0;
};
