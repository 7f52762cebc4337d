/*
 * Keeps the locale by which the header's sort templates compare titles.
 */
#include "Services/Library/LibraryOrdering.h"

LibraryOrdering::LibraryOrdering(const QLocale& locale) : m_locale(locale) {}
