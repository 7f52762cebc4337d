#pragma once

#include "Models/PromptItem.h"
#include "Models/SkillItem.h"

#include <QString>

#include <variant>

// One row of the picker's results: a prompt or a skill, identified by "prompt:" or "skill:" and
// the item's id (also the key of its share).
class PickerResult {
public:
    static PickerResult prompt(PromptItem item) { return PickerResult(std::move(item)); }
    static PickerResult skill(SkillItem item) { return PickerResult(std::move(item)); }

    bool isPrompt() const { return std::holds_alternative<PromptItem>(m_item); }
    bool isSkill() const { return std::holds_alternative<SkillItem>(m_item); }
    // The item; null for the other kind.
    const PromptItem* promptItem() const { return std::get_if<PromptItem>(&m_item); }
    const SkillItem* skillItem() const { return std::get_if<SkillItem>(&m_item); }

    QString id() const {
        if (const auto* p = promptItem()) return QStringLiteral("prompt:") + p->id;
        return QStringLiteral("skill:") + std::get<SkillItem>(m_item).id;
    }
    const QString& title() const { return isPrompt() ? promptItem()->title : skillItem()->title; }
    const QString& text() const { return isPrompt() ? promptItem()->text : skillItem()->text; }

    friend bool operator==(const PickerResult&, const PickerResult&) = default;

private:
    explicit PickerResult(std::variant<PromptItem, SkillItem> item) : m_item(std::move(item)) {}

    std::variant<PromptItem, SkillItem> m_item;
};
