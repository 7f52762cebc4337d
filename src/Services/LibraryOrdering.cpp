/*
 * Prepares a case-insensitive collator for the locale and notes the C locale.
 */
#include "Services/LibraryOrdering.h"

LibraryOrdering::LibraryOrdering(const QLocale& locale)
    : m_collator(locale), m_plain(locale.language() == QLocale::C) {
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}
