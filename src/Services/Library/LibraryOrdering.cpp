#include "Services/Library/LibraryOrdering.h"

LibraryOrdering::LibraryOrdering(const QLocale& locale) : m_collator(TitleOrder::collator(locale)) {}
