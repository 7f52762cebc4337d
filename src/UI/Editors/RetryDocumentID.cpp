#include "UI/Editors/RetryDocumentID.h"

#include <QRandomGenerator>

namespace {
QString newDocumentID() {
    static const QLatin1StringView alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString id;
    for (int i = 0; i < 20; ++i)
        id.append(QChar(alphabet[qsizetype(QRandomGenerator::system()->bounded(quint32(alphabet.size())))]));
    return id;
}
} // namespace

QString RetryDocumentID::idFor(const QStringList& content) {
    if (m_failed && m_failed->content == content) return m_failed->documentID;
    m_failed.reset();
    return newDocumentID();
}

void RetryDocumentID::failed(const QStringList& content, const QString& documentID) { m_failed = Attempt{content, documentID}; }
