/*
 * Builds a prompt's row once and refills it through setPrompt(), which the constructor uses too,
 * so that new and reused rows get their texts in the same way. The row keeps its own copies of the
 * prompt and the category name for its slots and for comparison.
 */
#include "UI/Palette/PromptRowView.h"

#include "UI/Common/ThemedLabel.h"

#include <QHBoxLayout>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {
// The row's own insets: 4 above and below (the design), a little at the sides for the highlight.
constexpr int insetX = 8;
constexpr int insetY = 4;
} // namespace

PromptRowView::PromptRowView(PromptItem prompt, std::optional<QString> categoryName, QWidget* parent)
    : SelectableRow(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(insetX, insetY + 2, insetX, insetY + 2);
    column->setSpacing(8);
    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    m_title = new ThemedLabel(QString(), Theme::TextStyle::body, {Theme::Role::primary}, QFont::Medium);
    m_title->setSingleLine();
    top->addWidget(m_title, 1);
    m_category = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary});
    m_category->setSingleLine();
    // Its whole name up to a limit; the title gives way first.
    m_category->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_category->setMaximumWidth(160);
    top->addWidget(m_category, 0, Qt::AlignVCenter);
    column->addLayout(top);
    m_preview = new ThemedLabel(QString(), Theme::TextStyle::caption, {Theme::Role::secondary});
    m_preview->setMaximumLines(2);
    // Ignoring the width hint keeps a long text from widening the row.
    m_preview->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_preview);
    setPrompt(std::move(prompt), std::move(categoryName));
}

void PromptRowView::setPrompt(PromptItem prompt, std::optional<QString> categoryName) {
    m_prompt = std::move(prompt);
    m_categoryName = std::move(categoryName);
    m_title->setTextIfChanged(m_prompt.title);
    // Without a category the label is hidden and leaves its width to the title.
    m_category->setVisible(m_categoryName.has_value());
    m_category->setTextIfChanged(m_categoryName.value_or(QString()));
    m_preview->setTextIfChanged(previewText(m_prompt.text));
}

QString PromptRowView::previewText(const QString& text) {
    QString flat = text;
    flat.replace(u'\n', u' ');
    // Only the first previewLimit + 1 characters matter; stop counting there.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, flat);
    // Counts clusters but cuts at a position in the string, so no cluster is split. A text of 110
    // is returned whole; at the 111th the first 107 and three dots are returned, again 110. An
    // empty text has no next boundary and comes back empty.
    qsizetype count = 0;
    qsizetype keptEnd = -1;
    while (finder.toNextBoundary() != -1) {
        ++count;
        if (count == previewKept) keptEnd = finder.position();
        if (count > previewLimit) return flat.left(keptEnd) + QStringLiteral("...");
    }
    return flat;
}
