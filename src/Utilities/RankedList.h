#pragma once

#include "Utilities/RankKey.h"

#include <QList>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

// The result of a ranking: the items that matched, in ranked order, as references into the list
// that was ranked (which it shares, so it copies nothing). Work is done only as far as rows are
// read: a view asks for the rows it paints (first(6), at(row), a loop over the rows it shows)
// and the rest stay unsorted, and a text search that could only move an item within the rows
// not read, or decide whether a row beyond them exists, is not made until size() asks. Keep it no
// longer than until the library or the query changes (it holds the list it ranked); not for use
// by two threads at once.
template <typename Item>
class RankedList {
public:
    // Tells whether the item's text holds the needle (its ASCII text as written, or not).
    using ConfirmText = std::function<bool(const Item& item, bool asciiText)>;

    RankedList() = default;
    // `textPoints` is what a confirmed text adds to a key's score.
    RankedList(QList<Item> items, std::vector<RankKey> keys, ConfirmText confirm = {}, int textPoints = 0)
        : m_items(std::move(items)), m_keys(std::move(keys)), m_confirm(std::move(confirm)), m_textPoints(textPoints) {}

    // The number of results (every text search made).
    qsizetype size() const {
        confirmAll();
        return qsizetype(m_rows.size() + m_keys.size());
    }
    bool isEmpty() const {
        if (!m_rows.empty()) return false;
        for (RankKey& key : m_keys) {
            if (!(key.pending & RankKey::nothingElse)) return false;
        }
        // Only items that a text search must decide: the first one found decides.
        for (RankKey& key : m_keys) {
            if (confirm(key)) return false;
        }
        dropRejected();
        return true;
    }

    // The item at this row of the ranking (0 is the best); the row must exist.
    const Item& at(qsizetype row) const { return m_items[libraryIndex(row)]; }
    const Item& operator[](qsizetype row) const { return at(row); }
    // Its index in the list that was ranked.
    qsizetype libraryIndex(qsizetype row) const {
        orderRows(row + 1);
        return m_rows[size_t(row)];
    }

    // Copies of the first `count` rows (all of them when there are fewer).
    QList<Item> first(qsizetype count) const {
        orderRows(count);
        QList<Item> rows;
        rows.reserve(qsizetype(std::min(size_t(count), m_rows.size())));
        for (size_t row = 0; row < m_rows.size() && qsizetype(row) < count; ++row) rows.append(m_items[m_rows[row]]);
        return rows;
    }
    QList<Item> toList() const { return first(size()); }

    // The best-ranked item for which `accept` holds, without ordering the rows; nullptr when none.
    template <typename Accept>
    const Item* bestWhere(Accept accept) const {
        for (const int index : m_rows)
            if (accept(m_items[index])) return &m_items[index];
        const RankKey* best = nullptr;
        for (RankKey& key : m_keys) {
            if (!accept(m_items[key.index]) || !confirm(key)) continue;
            if (!best || key < *best) best = &key;
        }
        const Item* found = best ? &m_items[best->index] : nullptr;
        dropRejected();
        return found;
    }

    // Whether the ranking has this row (ordering the rows up to it).
    bool hasRow(qsizetype row) const {
        orderRows(row + 1);
        return row < qsizetype(m_rows.size());
    }

    // The rows in order, for a loop that may stop early: the end is found as the rows are read.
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
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            if (a.m_row == kEnd || b.m_row == kEnd) {
                const const_iterator& row = a.m_row == kEnd ? b : a;
                return row.m_row == kEnd || !row.m_list->hasRow(row.m_row);
            }
            return a.m_row == b.m_row;
        }

    private:
        friend class RankedList;
        static constexpr qsizetype kEnd = -1;
        const RankedList* m_list;
        qsizetype m_row;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, const_iterator::kEnd); }

private:
    static bool after(const RankKey& a, const RankKey& b) { return b < a; }

    // Settles the key's text: true when the item stays a result. A key whose item drops out is
    // marked and removed by dropRejected(); a changed key breaks the heap.
    bool confirm(RankKey& key) const {
        if (!(key.pending & RankKey::textUnconfirmed)) return !(key.pending & kRejected);
        m_heaped = false;
        const bool holds = m_confirm(m_items[key.index], key.pending & RankKey::asciiText);
        const bool others = !(key.pending & RankKey::nothingElse);
        key.pending = 0;
        if (holds) return true;
        if (!others) {
            key.pending = kRejected;
            return false;
        }
        key.first += m_textPoints; // the score without the text's points
        return true;
    }
    void dropRejected() const {
        std::erase_if(m_keys, [](const RankKey& key) { return key.pending == kRejected; });
    }
    void confirmAll() const {
        if (m_allConfirmed) return;
        // In list order, so that the texts are read in the order they lie in memory.
        std::sort(m_keys.begin(), m_keys.end(), [](const RankKey& a, const RankKey& b) { return a.index < b.index; });
        for (RankKey& key : m_keys) confirm(key);
        dropRejected();
        m_heaped = false;
        m_allConfirmed = true;
    }

    // Moves the best keys to the rows until there are `rows` rows or no keys. The keys left form
    // a heap whose top is the best possible next row: a key counts its text's points until the
    // text is searched, so a key that has them confirmed at the top is the next row.
    void orderRows(qsizetype rows) const {
        if (qsizetype(m_rows.size()) >= rows || m_keys.empty()) return;
        if (!m_heaped) {
            std::make_heap(m_keys.begin(), m_keys.end(), after);
            m_heaped = true;
        }
        while (qsizetype(m_rows.size()) < rows && !m_keys.empty()) {
            std::pop_heap(m_keys.begin(), m_keys.end(), after);
            RankKey& best = m_keys.back();
            const bool unconfirmed = best.pending & RankKey::textUnconfirmed;
            const qint64 before = best.first;
            const bool stays = confirm(best);
            m_heaped = true;
            if (!stays) {
                m_keys.pop_back();
            } else if (unconfirmed && best.first != before) {
                std::push_heap(m_keys.begin(), m_keys.end(), after);
            } else {
                m_rows.push_back(best.index);
                m_keys.pop_back();
            }
        }
    }

    static constexpr quint8 kRejected = 0x80;

    QList<Item> m_items;
    mutable std::vector<RankKey> m_keys; // not yet rows
    mutable std::vector<int> m_rows;     // indices of the rows ordered so far
    mutable bool m_heaped = false;
    mutable bool m_allConfirmed = false;
    ConfirmText m_confirm;
    int m_textPoints = 0;
};
