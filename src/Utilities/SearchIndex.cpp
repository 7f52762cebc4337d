/*
 * Keeps search data per record in numbered slots, so that an update makes entries only for new or
 * changed records and a search can rule out records before reading their text. update() finds old
 * slots with reusableSlot(), releases the rest, adds entries for the new records and ends with
 * finishUpdate(), which renews the rows, the id lookup and the title ranks. A search calls
 * matches() once for the needle, then hits() per position. Entries, filter bits and ranks go by
 * slot, rows and id pairs by position; a row's slot links the two.
 */
#include "Utilities/SearchIndex.h"

#include <algorithm>

namespace {
// Two grams may fall on one row, so a set bit means only that a slot may hold the gram, while a
// clear bit rules it out. addEntry() and matches() must use the same row count, or a needle would
// look in the wrong rows.
quint32 filterRow(quint64 gram, quint32 rows) { return quint32(((gram * 0x9E3779B97F4A7C15ull) >> 40) % rows); }
quint32 idHash(QStringView id) { return quint32(qHash(id)); }
} // namespace

void SearchIndex::BitRows::reserveSlots(size_t slots) {
    if (slots <= m_words * 64) return;
    // Some room to spare, so that a growing library does not copy the rows at every create.
    const size_t words = (slots + slots / 8 + 63) / 64;
    // A row's words lie together, so wider rows start at new offsets and each is copied on its
    // own; the added words are zero, so new slots start without bits. For 100 slots, words is (100
    // + 12 + 63) / 64 = 2, room for 128.
    std::vector<quint64> bits(size_t(m_rows) * words, 0);
    for (size_t row = 0; m_words > 0 && row < m_rows; ++row)
        std::copy_n(m_bits.begin() + std::ptrdiff_t(row * m_words), m_words, bits.begin() + std::ptrdiff_t(row * words));
    m_bits = std::move(bits);
    m_words = words;
}

void SearchIndex::BitRows::clearSlot(int slot) {
    const quint64 keep = ~(quint64(1) << (size_t(slot) % 64));
    for (size_t word = size_t(slot) / 64; word < m_bits.size(); word += m_words) m_bits[word] &= keep;
}

std::vector<quint64> SearchIndex::BitRows::all(const std::vector<quint32>& rows) const {
    std::vector<quint64> result(m_words, ~quint64(0));
    for (const quint32 row : rows) {
        const quint64* bits = m_bits.data() + row * m_words;
        for (size_t word = 0; word < m_words; ++word) result[word] &= bits[word];
    }
    return result;
}

void SearchIndex::clear() {
    m_entries.clear();
    m_freeSlots.clear();
    m_rows.clear();
    m_positionsByID.clear();
    m_titleOrder.clear();
    m_titleDiffers.clear();
    m_rankOfSlot.clear();
    m_shortGrams.clear();
    m_textGrams.clear();
    m_groups.clear();
    m_groupOf.clear();
}

std::vector<qsizetype> SearchIndex::positionsOf(const QString& id) const {
    std::vector<qsizetype> positions;
    const quint32 hash = idHash(id);
    // Positions start at 0, so (hash, -1) sorts before the first pair with this hash, and the
    // pairs of one hash follow by ascending position.
    auto it = std::lower_bound(m_positionsByID.begin(), m_positionsByID.end(), std::make_pair(hash, -1));
    for (; it != m_positionsByID.end() && it->first == hash; ++it)
        if (m_entries[size_t(m_rows[size_t(it->second)].slot)].id == id) positions.push_back(it->second);
    return positions;
}

// Tries the cheapest test first: the same data at the same position, then equal text there, then
// an equal entry found by id elsewhere. `claimed` keeps two equal records from sharing a slot. The
// rows and id pairs read here are still those of the last update.
int SearchIndex::reusableSlot(qsizetype position, const Fields& fields, const std::vector<char>& claimed) const {
    const auto serves = [&](int slot) {
        return !claimed[size_t(slot)] && equalFields(m_entries[size_t(slot)], fields);
    };
    if (position < size()) {
        const Row& row = m_rows[size_t(position)];
        if (!claimed[size_t(row.slot)] && row.shows(fields)) return row.slot;
        if (serves(row.slot)) return row.slot;
    }
    // The record moved: look for it by id among the old positions.
    const quint32 hash = idHash(fields.id);
    auto it = std::lower_bound(m_positionsByID.begin(), m_positionsByID.end(), std::make_pair(hash, -1));
    for (; it != m_positionsByID.end() && it->first == hash; ++it) {
        const int slot = m_rows[size_t(it->second)].slot;
        if (serves(slot)) return slot;
    }
    return -1;
}

void SearchIndex::reserveSlots(qsizetype newEntries) {
    const size_t slots = m_entries.size() + size_t(std::max<qsizetype>(0, newEntries - qsizetype(m_freeSlots.size())));
    m_shortGrams.reserveSlots(slots);
    m_textGrams.reserveSlots(slots);
}

int SearchIndex::addEntry(const Fields& fields) {
    int slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = int(m_entries.size());
        m_entries.emplace_back();
        // BitRows::set() does not check its range, so the filters must cover the appended slot
        // before its grams are set. During an update the room was made beforehand and this changes
        // nothing.
        reserveSlots(0);
    }
    Entry& entry = m_entries[size_t(slot)];
    entry.id = fields.id;
    entry.title = fields.title;
    entry.text = fields.text;
    entry.extra = fields.extra;
    const bool asciiTitle = SearchText::isAscii(fields.title), asciiText = SearchText::isAscii(fields.text),
               asciiExtra = SearchText::isAscii(fields.extra);
    // rowOf() takes a null lowered field for an ASCII one, so only the fields that are not ASCII
    // are filled.
    if (!asciiTitle || !asciiText || !asciiExtra) {
        entry.lowered = std::make_unique<Lowered>();
        if (!asciiTitle) entry.lowered->title = fields.title.toLower();
        if (!asciiText) entry.lowered->text = fields.text.toLower();
        if (!asciiExtra) entry.lowered->extra = fields.extra.toLower();
    }
    entry.titleKey = TitleOrder::Key(TitleOrder::threadCollator(m_locale), fields.title);
    if (!m_searchesExtra) {
        auto group = m_groupOf.constFind(fields.extra);
        if (group == m_groupOf.cend()) {
            group = m_groupOf.insert(fields.extra, int(m_groups.size()));
            m_groups.append(fields.extra);
        }
        entry.group = *group;
    }
    entry.live = true;
    const auto addGrams = [&](const QString& field, const QString* lowered, BitRows& rows) {
        SearchText::forEachGram(lowered ? QStringView(*lowered) : QStringView(field), !lowered,
                                [&](quint64 gram) { rows.set(filterRow(gram, rows.rows()), slot); });
    };
    addGrams(entry.title, asciiTitle ? nullptr : &entry.lowered->title, m_shortGrams);
    if (m_searchesExtra) addGrams(entry.extra, asciiExtra ? nullptr : &entry.lowered->extra, m_shortGrams);
    addGrams(entry.text, asciiText ? nullptr : &entry.lowered->text, m_textGrams);
    return slot;
}

// Runs only after update() has chosen the slots to keep, since the old rows point at texts that
// resetting the entry may free. The bits must go before the slot is reused, because addEntry()
// only sets bits and leftovers would let the slot pass for grams it lacks.
void SearchIndex::releaseEntry(int slot) {
    m_shortGrams.clearSlot(slot);
    m_textGrams.clearSlot(slot);
    m_entries[size_t(slot)] = Entry();
    m_freeSlots.push_back(slot);
}

// The pointers stay good because the entry shares the strings' data, even when m_entries grows and
// moves its entries. If only the title is not ASCII, the flags are asciiText | asciiExtra, 2 | 4 =
// 6.
SearchIndex::Row SearchIndex::rowOf(int slot) const {
    const Entry& e = m_entries[size_t(slot)];
    const Lowered* lowered = e.lowered.get();
    return Row{e.id.constData(), e.title.constData(), e.text.constData(), e.extra.constData(),
               qint32(e.id.size()), qint32(e.title.size()), qint32(e.text.size()), qint32(e.extra.size()),
               slot, e.group, idHash(e.id),
               quint8((!lowered || lowered->title.isNull() ? Row::asciiTitle : 0) |
                      (!lowered || lowered->text.isNull() ? Row::asciiText : 0) |
                      (!lowered || lowered->extra.isNull() ? Row::asciiExtra : 0))};
}

void SearchIndex::finishUpdate(std::vector<int> slotAt, const std::vector<int>& added) {
    // A slot can be released and refilled in one update, so an equal slot number does not prove an
    // unchanged record; `fresh` tells the two apart.
    std::vector<char> fresh(m_entries.size(), 0);
    for (const int slot : added) fresh[size_t(slot)] = 1;
    // A record that kept its place keeps its row and its place among the ids.
    const bool samePlaces = slotAt.size() == m_rows.size();
    std::vector<size_t> changed;
    std::vector<Row> rows(slotAt.size());
    for (size_t i = 0; i < slotAt.size(); ++i) {
        const int slot = slotAt[i];
        if (samePlaces && m_rows[i].slot == slot && !fresh[size_t(slot)]) {
            rows[i] = m_rows[i];
            continue;
        }
        rows[i] = rowOf(slot);
        changed.push_back(i);
    }
    if (samePlaces && changed.size() <= 64) {
        for (const size_t i : changed) {
            // m_rows must still hold the old rows here: the old hash with its position, which is
            // unique, finds the pair to remove.
            m_positionsByID.erase(std::lower_bound(m_positionsByID.begin(), m_positionsByID.end(),
                                                   std::make_pair(m_rows[i].idHash, int(i))));
            const auto pair = std::make_pair(rows[i].idHash, int(i));
            m_positionsByID.insert(std::lower_bound(m_positionsByID.begin(), m_positionsByID.end(), pair), pair);
        }
        m_rows = std::move(rows);
    } else {
        m_rows = std::move(rows);
        m_positionsByID.clear();
        m_positionsByID.reserve(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i) m_positionsByID.emplace_back(m_rows[i].idHash, int(i));
        std::sort(m_positionsByID.begin(), m_positionsByID.end());
    }
    placeTitles(added, fresh);
}

void SearchIndex::placeTitles(const std::vector<int>& added, const std::vector<char>& fresh) {
    const auto key = [&](int slot) -> const TitleOrder::Key& { return m_entries[size_t(slot)].titleKey; };
    const auto before = [&](int a, int b) { return key(a).compare(key(b)) < 0; };
    // Titles that went, or whose entries were made anew, leave the order; the title after a gap
    // is compared with its new neighbour again (2: not known).
    std::vector<int> order;
    std::vector<char> differs;
    order.reserve(m_titleOrder.size() + added.size());
    differs.reserve(m_titleOrder.size() + added.size());
    bool gap = false;
    for (size_t k = 0; k < m_titleOrder.size(); ++k) {
        const int slot = m_titleOrder[k];
        // A refilled slot is live but fresh: it must leave its old title's place here, or the
        // insertion from `added` below would list it twice.
        if (!m_entries[size_t(slot)].live || fresh[size_t(slot)]) {
            gap = true;
            continue;
        }
        order.push_back(slot);
        differs.push_back(gap ? 2 : m_titleDiffers[k]);
        gap = false;
    }
    // Adding 20 titles to 100 sorts them all (20 > 16 and 160 > 100); adding 20 to 1000 inserts
    // each by binary search, which keeps the known comparisons elsewhere.
    if (added.size() > 16 && added.size() * 8 > order.size()) {
        order.insert(order.end(), added.begin(), added.end());
        std::sort(order.begin(), order.end(), before);
        differs.assign(order.size(), 2);
    } else {
        for (const int slot : added) {
            const auto at = std::upper_bound(order.begin(), order.end(), slot, before) - order.begin();
            order.insert(order.begin() + at, slot);
            differs.insert(differs.begin() + at, 2);
            if (size_t(at) + 1 < differs.size()) differs[size_t(at) + 1] = 2;
        }
    }
    m_rankOfSlot.assign(m_entries.size(), 0);
    int rank = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        // Only unknown pairs are compared, and the first title gets 0. Titles apple, apple, pear
        // have the flags 0, 0, 1 and so the ranks 0, 0, 1.
        if (differs[k] == 2) differs[k] = k > 0 && key(order[k - 1]).compare(key(order[k])) != 0;
        if (k > 0 && differs[k]) ++rank;
        m_rankOfSlot[size_t(order[k])] = rank;
    }
    m_titleOrder = std::move(order);
    m_titleDiffers = std::move(differs);
}

SearchIndex::Matches SearchIndex::matches(const SearchText& needle) const {
    std::vector<quint32> shortRows, textRows;
    needle.forEachGram([&](quint64 gram) {
        shortRows.push_back(filterRow(gram, kShortBits));
        textRows.push_back(filterRow(gram, kTextBits));
    });
    for (auto* rows : {&shortRows, &textRows}) {
        std::sort(rows->begin(), rows->end());
        rows->erase(std::unique(rows->begin(), rows->end()), rows->end());
    }
    Matches matches;
    matches.m_short = m_shortGrams.all(shortRows);
    matches.m_text = m_textGrams.all(textRows);
    return matches;
}

SearchIndex::FieldHits SearchIndex::hits(qsizetype position, const SearchText& needle, const Matches& matches) const {
    const Row& row = m_rows[size_t(position)];
    FieldHits hits;
    // To be called only when the field's ASCII flag is off: an entry whose fields are all ASCII
    // has no Lowered to point at.
    const auto lowered = [&]() -> const Lowered& { return *m_entries[size_t(row.slot)].lowered; };
    // The title and a searched extra share these bits, so the needle's grams may be split between
    // the two; a set bit still needs the tests below.
    if (Matches::test(matches.m_short, row.slot)) {
        const bool ascii = row.ascii & Row::asciiTitle;
        const QStringView title = ascii ? QStringView(row.title, row.titleSize) : QStringView(lowered().title);
        hits.titleBeginsWith = SearchText::startsWith(title, ascii, needle);
        hits.titleContains = hits.titleBeginsWith || SearchText::contains(title, ascii, needle);
        if (m_searchesExtra) {
            const bool asciiExtra = row.ascii & Row::asciiExtra;
            hits.extra = SearchText::contains(asciiExtra ? QStringView(row.extra, row.extraSize) : QStringView(lowered().extra),
                                              asciiExtra, needle);
        }
    }
    // The text is not searched here. rankIndexed() counts its points in advance, and RankedList
    // makes the search when a result depends on it.
    hits.textMayHold = Matches::test(matches.m_text, row.slot);
    hits.asciiText = row.ascii & Row::asciiText;
    return hits;
}
