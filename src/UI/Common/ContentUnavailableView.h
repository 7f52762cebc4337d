#pragma once

#include <QWidget>

class QHBoxLayout;
class SymbolView;
class ThemedLabel;

// An empty state: a large symbol, a title, a description and a row of actions, centred in the
// space it is given (the picker's and the library's "nothing found").
class ContentUnavailableView final : public QWidget {
    Q_OBJECT
public:
    ContentUnavailableView(const QString& symbol, const QString& title, QWidget* parent = nullptr);

    void setDescription(const QString& description);
    // Adds a button to the row of actions, in order.
    void addAction(QWidget* action);

    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* descriptionLabel() const { return m_description; }

private:
    SymbolView* m_symbol = nullptr;
    ThemedLabel* m_title = nullptr;
    ThemedLabel* m_description = nullptr;
    QHBoxLayout* m_actions = nullptr;
};
