/*
 * Holds one category as a plain value; equality covers all five fields, so a changed order or
 * creation time makes two categories differ.
 */
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// A category of prompts.
struct PromptCategory {
    QString id;
    QString name;
    std::optional<QString> colorHex; // "#" and six hexadecimal digits
    qint64 order = 0;
    std::optional<QDateTime> createdAt;

    friend bool operator==(const PromptCategory&, const PromptCategory&) = default;
};
size_t qHash(const PromptCategory& item, size_t seed = 0);
