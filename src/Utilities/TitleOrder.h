#pragma once

#include "Utilities/ParallelChunks.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>
#include <variant>
#include <vector>

// The locale's case-insensitive comparison of titles, and sort keys that order exactly as it does.
namespace TitleOrder {

// The locale's collator, comparing without regard to case.
QCollator collator(const QLocale& locale = QLocale());

// This thread's collator for the locale, made once per thread and locale: a QCollator (and every
// copy of it) must not be used by two threads at once, and the store sorts on a worker while the
// rankers run on the main thread.
const QCollator& threadCollator(const QLocale& locale = QLocale());

// The C locale's key of a title: each character case-folded as compare() folds it, a lone
// surrogate kept as it is (QString::toCaseFolded() would make it U+FFFD). Compared code unit by
// code unit, such keys order as the C locale's compare() does.
QString foldedKey(const QString& title);

// foldedKey() of `title`, written to `to` (title.size() code units).
void foldInto(QStringView title, char16_t* to);

// The C locale's keys of many titles, made on several threads for many, held in one buffer
// rather than a string each.
class FoldedKeys {
public:
    // `titleAt(i)` is the i-th of `count` titles; `chunk` titles are folded at a time.
    template <typename TitleAt>
    FoldedKeys(qsizetype count, TitleAt titleAt, qsizetype chunk) : m_starts(static_cast<size_t>(count) + 1) {
        for (qsizetype i = 0; i < count; ++i)
            m_starts[static_cast<size_t>(i) + 1] = m_starts[static_cast<size_t>(i)] + titleAt(i).size();
        m_units.resize(static_cast<size_t>(m_starts.back()));
        ParallelChunks::run(ParallelChunks::bounds(count, chunk, 4), [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i) foldInto(titleAt(i), m_units.data() + m_starts[static_cast<size_t>(i)]);
        });
    }

    // <0, 0 or >0 as the C locale's compare() of titles a and b.
    int compare(qsizetype a, qsizetype b) const { return key(a).compare(key(b), Qt::CaseSensitive); }

private:
    QStringView key(qsizetype i) const {
        const qsizetype start = m_starts[static_cast<size_t>(i)];
        return QStringView(m_units.data() + start, m_starts[static_cast<size_t>(i) + 1] - start);
    }

    std::vector<qsizetype> m_starts;
    std::vector<char16_t> m_units;
};

// Whether the collator is the C locale's, whose keys are foldedKey().
bool foldsTitles(const QCollator& collator);

// One title's key, made once: comparing keys is far cheaper than collating pairs. In the C
// locale Qt's sort keys ignore the case-insensitive setting that compare() honours, so there the
// key is foldedKey().
class Key {
public:
    Key() = default;
    Key(const QCollator& collator, const QString& title) : Key(collator, foldsTitles(collator), title) {}
    // The same, told whether the collator folds titles (asking it costs a copy of its locale).
    Key(const QCollator& collator, bool folds, const QString& title);

    // <0, 0 or >0 as the collator's compare() of the two titles (keys of one collator).
    int compare(const Key& other) const {
        if (const auto* collated = std::get_if<QCollatorSortKey>(&m_key))
            return collated->compare(std::get<QCollatorSortKey>(other.m_key));
        return QString::compare(std::get<QString>(m_key), std::get<QString>(other.m_key), Qt::CaseSensitive);
    }

private:
    std::variant<QString, QCollatorSortKey> m_key;
};

// The keys of many titles.
class Keys {
public:
    // The keys of `count` titles; `titleAt(i)` is the i-th.
    template <typename TitleAt>
    Keys(const QCollator& collator, qsizetype count, TitleAt titleAt) {
        m_keys.reserve(static_cast<size_t>(count));
        const bool folds = foldsTitles(collator);
        for (qsizetype i = 0; i < count; ++i) m_keys.emplace_back(collator, folds, titleAt(i));
    }

    // <0, 0 or >0 as the collator's compare() of titles a and b.
    int compare(qsizetype a, qsizetype b) const {
        return m_keys[static_cast<size_t>(a)].compare(m_keys[static_cast<size_t>(b)]);
    }

private:
    std::vector<Key> m_keys;
};

} // namespace TitleOrder
