#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// One skill: a longer reusable instruction, delivered as written.
struct SkillItem {
    QString id;
    QString title;
    QString text;
    std::optional<QString> sourceFilename;
    qint64 order = 0;
    std::optional<QDateTime> createdAt;

    friend bool operator==(const SkillItem&, const SkillItem&) = default;
};
size_t qHash(const SkillItem& item, size_t seed = 0);
