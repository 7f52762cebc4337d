#include "Utilities/SearchIndex.h"

#include <algorithm>

namespace {
quint32 rowOf(quint64 gram, quint32 rows) { return quint32(((gram * 0x9E3779B97F4A7C15ull) >> 40) % rows); }
} // namespace

void SearchIndex::BitRows::reserveSlots(size_t slots) {
    if (slots <= m_words * 64) return;
    // Some room to spare, so that a growing library does not copy the rows at every create.
    const size_t words = (slots + slots / 8 + 63) / 64;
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
    m_slotAt.clear();
    m_groupAt.clear();
    m_positionsByID.clear();
    m_titleOrder.clear();
    m_rankOfSlot.clear();
    m_shortGrams.clear();
    m_textGrams.clear();
    m_groups.clear();
    m_groupOf.clear();
}

std::vector<qsizetype> SearchIndex::positionsOf(const QString& id) const {
    std::vector<qsizetype> positions;
    const auto hash = qHash(id);
    auto it = std::lower_bound(m_positionsByID.begin(), m_positionsByID.end(), std::make_pair(hash, -1));
    for (; it != m_positionsByID.end() && it->first == hash; ++it)
        if (entryAt(it->second).id == id) positions.push_back(it->second);
    return positions;
}

int SearchIndex::reusableSlot(qsizetype position, const Fields& fields, const std::vector<char>& claimed) const {
    if (position < size()) {
        const int slot = m_slotAt[size_t(position)];
        if (!claimed[size_t(slot)] && (sharesFields(m_entries[size_t(slot)], fields) || equalFields(m_entries[size_t(slot)], fields)))
            return slot;
    }
    // The record moved: look for it by id among the old positions.
    const auto hash = qHash(fields.id);
    auto it = std::lower_bound(m_positionsByID.begin(), m_positionsByID.end(), std::make_pair(hash, -1));
    for (; it != m_positionsByID.end() && it->first == hash; ++it) {
        const int slot = m_slotAt[size_t(it->second)];
        if (!claimed[size_t(slot)] && (sharesFields(m_entries[size_t(slot)], fields) || equalFields(m_entries[size_t(slot)], fields)))
            return slot;
    }
    return -1;
}

void SearchIndex::reserveSlots(qsizetype newEntries) {
    const size_t slots = m_entries.size() + size_t(std::max<qsizetype>(0, newEntries - qsizetype(m_freeSlots.size())));
    m_shortGrams.reserveSlots(slots);
    m_textGrams.reserveSlots(slots);
}

void SearchIndex::addGrams(const SearchText& text, BitRows& rows, int slot) {
    text.forEachGram([&](quint64 gram) { rows.set(rowOf(gram, rows.rows()), slot); });
}

int SearchIndex::addEntry(const Fields& fields) {
    int slot;
    if (!m_freeSlots.empty()) {
        slot = m_freeSlots.back();
        m_freeSlots.pop_back();
    } else {
        slot = int(m_entries.size());
        m_entries.emplace_back();
        m_shortGrams.reserveSlots(m_entries.size());
        m_textGrams.reserveSlots(m_entries.size());
    }
    Entry& entry = m_entries[size_t(slot)];
    entry.id = fields.id;
    entry.title = SearchText(fields.title);
    entry.text = SearchText(fields.text);
    entry.extra = SearchText(fields.extra);
    entry.titleKey.emplace(TitleOrder::threadCollator(m_locale), fields.title);
    if (!m_searchesExtra) {
        auto group = m_groupOf.constFind(fields.extra);
        if (group == m_groupOf.cend()) {
            group = m_groupOf.insert(fields.extra, int(m_groups.size()));
            m_groups.append(fields.extra);
        }
        entry.group = *group;
    }
    entry.live = true;
    addGrams(entry.title, m_shortGrams, slot);
    if (m_searchesExtra) addGrams(entry.extra, m_shortGrams, slot);
    addGrams(entry.text, m_textGrams, slot);
    return slot;
}

void SearchIndex::releaseEntry(int slot) {
    m_shortGrams.clearSlot(slot);
    m_textGrams.clearSlot(slot);
    m_entries[size_t(slot)] = Entry();
    m_freeSlots.push_back(slot);
}

void SearchIndex::finishUpdate(std::vector<int> slotAt, const std::vector<int>& added) {
    m_slotAt = std::move(slotAt);
    m_groupAt.resize(m_slotAt.size());
    m_positionsByID.clear();
    m_positionsByID.reserve(m_slotAt.size());
    for (size_t i = 0; i < m_slotAt.size(); ++i) {
        const Entry& entry = entryAt(qsizetype(i));
        m_groupAt[i] = entry.group;
        m_positionsByID.emplace_back(qHash(entry.id), int(i));
    }
    std::sort(m_positionsByID.begin(), m_positionsByID.end());

    // Title order: the entries that went or were made anew leave it, the new ones are placed.
    std::vector<char> fresh(m_entries.size(), 0);
    for (const int slot : added) fresh[size_t(slot)] = 1;
    std::erase_if(m_titleOrder, [&](int slot) { return !m_entries[size_t(slot)].live || fresh[size_t(slot)]; });
    const auto before = [&](int a, int b) {
        return m_entries[size_t(a)].titleKey->compare(*m_entries[size_t(b)].titleKey) < 0;
    };
    if (added.size() > 16 && added.size() * 8 > m_titleOrder.size()) {
        m_titleOrder.insert(m_titleOrder.end(), added.begin(), added.end());
        std::sort(m_titleOrder.begin(), m_titleOrder.end(), before);
    } else {
        for (const int slot : added)
            m_titleOrder.insert(std::upper_bound(m_titleOrder.begin(), m_titleOrder.end(), slot, before), slot);
    }
    m_rankOfSlot.assign(m_entries.size(), 0);
    int rank = 0;
    for (size_t k = 0; k < m_titleOrder.size(); ++k) {
        if (k > 0 && m_entries[size_t(m_titleOrder[k - 1])].titleKey->compare(*m_entries[size_t(m_titleOrder[k])].titleKey) != 0)
            ++rank;
        m_rankOfSlot[size_t(m_titleOrder[k])] = rank;
    }
}

SearchIndex::Matches SearchIndex::matches(const SearchText& needle) const {
    std::vector<quint32> shortRows, textRows;
    needle.forEachGram([&](quint64 gram) {
        shortRows.push_back(rowOf(gram, kShortBits));
        textRows.push_back(rowOf(gram, kTextBits));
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
    const int slot = m_slotAt[size_t(position)];
    const Entry& entry = m_entries[size_t(slot)];
    FieldHits hits;
    if (matches.mayHoldInShort(slot)) {
        hits.titleBeginsWith = entry.title.startsWith(needle);
        hits.titleContains = hits.titleBeginsWith || entry.title.contains(needle);
        hits.extra = m_searchesExtra && entry.extra.contains(needle);
    }
    if (matches.mayHoldInText(slot)) hits.text = entry.text.contains(needle);
    return hits;
}
