#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>

#include <vector>

// The locale's case-insensitive comparison of titles, and sort keys that order exactly as it does.
namespace TitleOrder {

// The locale's collator, comparing without regard to case.
QCollator collator(const QLocale& locale = QLocale());

// The C locale's key of a title: each character case-folded as compare() folds it, a lone
// surrogate kept as it is (QString::toCaseFolded() would make it U+FFFD). Compared code unit by
// code unit, such keys order as the C locale's compare() does.
QString foldedKey(const QString& title);

// One key per title, made once: comparing keys is far cheaper than collating pairs. In the C
// locale Qt's sort keys ignore the case-insensitive setting that compare() honours, so there the
// key is foldedKey().
class Keys {
public:
    // The keys of `count` titles; `titleAt(i)` is the i-th.
    template <typename TitleAt>
    Keys(const QCollator& collator, qsizetype count, TitleAt titleAt)
        : m_folds(collator.locale().language() == QLocale::C) {
        if (m_folds) {
            m_folded.reserve(static_cast<size_t>(count));
            for (qsizetype i = 0; i < count; ++i) m_folded.push_back(foldedKey(titleAt(i)));
        } else {
            m_collated.reserve(static_cast<size_t>(count));
            for (qsizetype i = 0; i < count; ++i) m_collated.push_back(collator.sortKey(titleAt(i)));
        }
    }

    // <0, 0 or >0 as the collator's compare() of titles a and b.
    int compare(qsizetype a, qsizetype b) const {
        if (m_folds)
            return QString::compare(m_folded[static_cast<size_t>(a)], m_folded[static_cast<size_t>(b)], Qt::CaseSensitive);
        return m_collated[static_cast<size_t>(a)].compare(m_collated[static_cast<size_t>(b)]);
    }

private:
    bool m_folds;
    std::vector<QString> m_folded;
    std::vector<QCollatorSortKey> m_collated;
};

} // namespace TitleOrder
