#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>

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

// One title's key, made once: comparing keys is far cheaper than collating pairs. In the C
// locale Qt's sort keys ignore the case-insensitive setting that compare() honours, so there the
// key is foldedKey().
class Key {
public:
    Key() = default;
    Key(const QCollator& collator, const QString& title);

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
        for (qsizetype i = 0; i < count; ++i) m_keys.emplace_back(collator, titleAt(i));
    }

    // <0, 0 or >0 as the collator's compare() of titles a and b.
    int compare(qsizetype a, qsizetype b) const {
        return m_keys[static_cast<size_t>(a)].compare(m_keys[static_cast<size_t>(b)]);
    }

private:
    std::vector<Key> m_keys;
};

} // namespace TitleOrder
