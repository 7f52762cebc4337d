#pragma once

#include "Utilities/SearchText.h"
#include "Utilities/TitleOrder.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <vector>

// The search data of one library list, kept between keystrokes and brought up to date record by
// record. Each record has an entry (its title's sort key, its fields lowered where they are not
// ASCII, its character pairs and triples as filter bits); an unchanged record keeps its entry,
// whether it is recognised by the data it shares with the list or, failing that, by equal text.
// So one changed prompt costs about one prompt's work, and an identical list a walk over the
// records. The entries hold the records' texts by sharing them (which is also what makes the
// recognition by data sound: data that an entry holds cannot be freed and reused); the index
// holds no list. Not thread-safe: each ranker guards its own.
class SearchIndex {
public:
    // One record's fields. `extra` is the prompt's category id (grouped, not searched) or the
    // skill's source file name (searched).
    struct Fields {
        const QString& id;
        const QString& title;
        const QString& text;
        const QString& extra;
    };

    explicit SearchIndex(bool searchesExtra) : m_searchesExtra(searchesExtra) {}

    // Brings the index in line with `count` records, fieldsAt(i) giving the i-th (a Fields), and
    // with the current locale.
    template <typename FieldsAt>
    void update(qsizetype count, FieldsAt fieldsAt);
    // Forgets every record.
    void clear();

    qsizetype size() const { return qsizetype(m_rows.size()); }

    // The positions of the records with this id, ascending.
    std::vector<qsizetype> positionsOf(const QString& id) const;
    // The rank of the record's title in the locale's case-insensitive order; equal titles share one.
    int titleRank(qsizetype position) const { return m_rankOfSlot[size_t(m_rows[size_t(position)].slot)]; }
    // The record's `extra` as a group (an index into groups()).
    int group(qsizetype position) const { return m_rows[size_t(position)].group; }
    const QStringList& groups() const { return m_groups; }
    // The group of this `extra`, or -1 when no record has it.
    int groupOf(const QString& extra) const { return m_groupOf.value(extra, -1); }

    // Which records may hold a needle in their short fields (title, searched extra) and in their
    // text; a record without the bit cannot hold it.
    class Matches {
    private:
        friend class SearchIndex;
        static bool test(const std::vector<quint64>& bits, int slot) { return bits[size_t(slot) / 64] >> (size_t(slot) % 64) & 1; }
        std::vector<quint64> m_short, m_text;
    };
    Matches matches(const SearchText& needle) const;

    // The tests on one record's short fields for a lowercased needle, skipped where `matches`
    // rules them out, and whether its text may hold the needle (a text is searched only when a
    // result needs it: RankedList).
    struct FieldHits {
        bool titleBeginsWith = false;
        bool titleContains = false;
        bool extra = false;
        bool textMayHold = false;
        bool asciiText = false;
    };
    FieldHits hits(qsizetype position, const SearchText& needle, const Matches& matches) const;

private:
    // The lowered forms of an entry's fields that are not ASCII (the others stay null).
    struct Lowered {
        QString title, text, extra;
    };
    struct Entry {
        QString id, title, text, extra; // as written, shared with the record
        std::unique_ptr<Lowered> lowered;
        TitleOrder::Key titleKey;
        int group = -1;
        bool live = false;
    };
    // What a search reads of the record at one position, in position order: where its fields'
    // data lie (which also tells an unchanged record at a glance), its entry and group.
    struct Row {
        enum : quint8 { asciiTitle = 1, asciiText = 2, asciiExtra = 4 };
        const QChar* id;
        const QChar* title;
        const QChar* text;
        const QChar* extra;
        qint32 idSize, titleSize, textSize, extraSize;
        int slot;
        int group;
        quint32 idHash;
        quint8 ascii;

        bool shows(const Fields& f) const {
            return text == f.text.constData() && title == f.title.constData() && id == f.id.constData() &&
                   extra == f.extra.constData() && textSize == f.text.size() && titleSize == f.title.size() &&
                   idSize == f.id.size() && extraSize == f.extra.size();
        }
    };
    // Filter bits: `rows` rows of one bit per slot each.
    class BitRows {
    public:
        explicit BitRows(quint32 rows) : m_rows(rows) {}
        quint32 rows() const { return m_rows; }
        void reserveSlots(size_t slots);
        void set(quint32 row, int slot) { m_bits[row * m_words + size_t(slot) / 64] |= quint64(1) << (size_t(slot) % 64); }
        void clearSlot(int slot);
        // The AND of the given rows (all ones for none).
        std::vector<quint64> all(const std::vector<quint32>& rows) const;
        void clear() { m_bits.clear(), m_words = 0; }

    private:
        quint32 m_rows;
        size_t m_words = 0;
        std::vector<quint64> m_bits;
    };

    static bool equalFields(const Entry& e, const Fields& f) {
        return e.id == f.id && e.title == f.title && e.extra == f.extra && e.text == f.text;
    }
    // The slot whose entry can serve the record at `position` of the new list, or -1. `claimed`
    // marks the slots already taken.
    int reusableSlot(qsizetype position, const Fields& fields, const std::vector<char>& claimed) const;
    // Room in the filters for `newEntries` more entries than the free slots take.
    void reserveSlots(qsizetype newEntries);
    int addEntry(const Fields& fields);
    void releaseEntry(int slot);
    Row rowOf(int slot) const;
    // Takes the new rows: the ids looked up, the titles of `added` placed in order, ranks renewed.
    void finishUpdate(std::vector<int> slotAt, const std::vector<int>& added);
    void placeTitles(const std::vector<int>& added, const std::vector<char>& fresh);

    static constexpr quint32 kTextBits = 2048;
    static constexpr quint32 kShortBits = 512;

    bool m_searchesExtra;
    QLocale m_locale;
    std::vector<Entry> m_entries; // by slot
    std::vector<int> m_freeSlots;
    std::vector<Row> m_rows;                               // by position
    std::vector<std::pair<quint32, int>> m_positionsByID; // (hash of id, position), sorted
    std::vector<int> m_titleOrder;                         // live slots in title order
    std::vector<char> m_titleDiffers;                      // from the title before it in that order
    std::vector<int> m_rankOfSlot;
    BitRows m_shortGrams{kShortBits}, m_textGrams{kTextBits};
    QStringList m_groups;
    QHash<QString, int> m_groupOf;
};

template <typename FieldsAt>
void SearchIndex::update(qsizetype count, FieldsAt fieldsAt) {
    if (m_locale != QLocale() || count == 0) {
        clear();
        m_locale = QLocale();
    }
    bool unchanged = count == size();
    for (qsizetype i = 0; unchanged && i < count; ++i) unchanged = m_rows[size_t(i)].shows(fieldsAt(i));
    if (unchanged) return;

    std::vector<int> slotAt(size_t(count), -1);
    std::vector<char> claimed(m_entries.size(), 0);
    for (qsizetype i = 0; i < count; ++i) {
        const int slot = reusableSlot(i, fieldsAt(i), claimed);
        if (slot < 0) continue;
        slotAt[size_t(i)] = slot;
        claimed[size_t(slot)] = 1;
    }
    for (size_t slot = 0; slot < m_entries.size(); ++slot)
        if (m_entries[slot].live && !claimed[slot]) releaseEntry(int(slot));
    reserveSlots(std::count(slotAt.begin(), slotAt.end(), -1));
    std::vector<int> added;
    for (qsizetype i = 0; i < count; ++i) {
        if (slotAt[size_t(i)] >= 0) continue;
        slotAt[size_t(i)] = addEntry(fieldsAt(i));
        added.push_back(slotAt[size_t(i)]);
    }
    finishUpdate(std::move(slotAt), added);
}
