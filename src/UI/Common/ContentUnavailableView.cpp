/*
 * Builds a column of symbol, title, description and action row in the constructor; later calls
 * only change the description or add actions. Stretches above and below centre the column in
 * height.
 */
#include "UI/Common/ContentUnavailableView.h"

#include "UI/Common/SymbolView.h"
#include "UI/Common/ThemedLabel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

ContentUnavailableView::ContentUnavailableView(const QString& symbol, const QString& title, QWidget* parent)
    : QWidget(parent) {
    // The layout is installed on this widget, so the children created without a parent are adopted
    // as they are added.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(0);
    column->addStretch(1);
    m_symbol = new SymbolView(symbol, 34, {Theme::Role::secondary});
    column->addWidget(m_symbol, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    m_title = new ThemedLabel(title, Theme::TextStyle::title3, {Theme::Role::primary}, QFont::Bold);
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    column->addSpacing(6);
    m_description = new ThemedLabel(QString(), Theme::TextStyle::body, {Theme::Role::secondary});
    m_description->setAlignment(Qt::AlignHCenter);
    m_description->setWordWrap(true);
    column->addWidget(m_description);
    column->addSpacing(14);
    m_actions = new QHBoxLayout();
    m_actions->setSpacing(8);
    m_actions->addStretch(1);
    m_actions->addStretch(1);
    column->addLayout(m_actions);
    column->addStretch(1);
}

void ContentUnavailableView::setDescription(const QString& description) { m_description->setTextIfChanged(description); }

// Inserts before the closing stretch, which keeps the buttons centred between the two: the first
// goes to index 1, the second to index 2.
void ContentUnavailableView::addAction(QWidget* action) { m_actions->insertWidget(m_actions->count() - 1, action); }
