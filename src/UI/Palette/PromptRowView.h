#pragma once

#include "Models/PromptItem.h"
#include "UI/Palette/SelectableRow.h"

#include <optional>

class ThemedLabel;

// One entry of the palette's prompt list: the title, the category's name when the list has one,
// and a preview of the text on at most two lines.
class PromptRowView final : public SelectableRow {
    Q_OBJECT
public:
    PromptRowView(PromptItem prompt, std::optional<QString> categoryName, QWidget* parent = nullptr);

    // Shows another prompt (or the same one changed) in place.
    void setPrompt(PromptItem prompt, std::optional<QString> categoryName);
    const PromptItem& prompt() const { return m_prompt; }
    const std::optional<QString>& categoryName() const { return m_categoryName; }

    // Line feeds become spaces; 111 characters or more are cut to their first 107 and "...".
    // Characters are user-perceived (grapheme clusters).
    static QString previewText(const QString& text);
    static constexpr qsizetype previewLimit = 110;
    static constexpr qsizetype previewKept = 107;

    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* categoryLabel() const { return m_category; }
    ThemedLabel* previewLabel() const { return m_preview; }

private:
    PromptItem m_prompt;
    std::optional<QString> m_categoryName;
    ThemedLabel* m_title = nullptr;
    ThemedLabel* m_category = nullptr;
    ThemedLabel* m_preview = nullptr;
};
