/*
 * Returns the failed attempt's id only for exactly equal content; other content makes it forget
 * that attempt and take a new id.
 */
#include "UI/Editors/RetryDocumentID.h"

#include "Services/Library/LibraryStore.h"

QString RetryDocumentID::idFor(const QStringList& content) {
    if (m_failed && m_failed->content == content) return m_failed->documentID;
    m_failed.reset();
    return LibraryStore::newDocumentID();
}

void RetryDocumentID::failed(const QStringList& content, const QString& documentID) { m_failed = Attempt{content, documentID}; }
