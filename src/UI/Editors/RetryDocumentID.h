#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The document id of an item being created. A failed save may have reached the server with its
// answer lost; saving the same content again reuses that attempt's id, so the store finds the
// first document instead of adding a second. Changed content is another item: a fresh id.
class RetryDocumentID {
public:
    QString idFor(const QStringList& content);
    void failed(const QStringList& content, const QString& documentID);
    void succeeded() { m_failed.reset(); }

private:
    struct Attempt {
        QStringList content;
        QString documentID;
    };
    std::optional<Attempt> m_failed;
};
