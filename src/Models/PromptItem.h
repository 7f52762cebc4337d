/*
 * Holds one prompt as a plain value; equality compares its content, position and creation time,
 * not just the id.
 */
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// One prompt of the library.
struct PromptItem {
    QString id;
    QString title;
    QString text;
    QString categoryID;
    qint64 order = 0;
    std::optional<QDateTime> createdAt;

    friend bool operator==(const PromptItem&, const PromptItem&) = default;
};
size_t qHash(const PromptItem& item, size_t seed = 0);
