#pragma once

#include "UI/Picker/LibraryFilter.h"
#include "UI/Picker/PickerViewState.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>

class QScrollArea;
class QVBoxLayout;
class ThemedLabel;

// One filter of the library's sidebar: its symbol, title and count on a row that is highlighted
// with the accent colour while it is the chosen filter. The whole row is the hit area.
class LibrarySidebarButton final : public QAbstractButton {
    Q_OBJECT
public:
    LibrarySidebarButton(LibraryFilter filter, const QString& title, const QString& symbol, QWidget* parent = nullptr);

    const LibraryFilter& filter() const { return m_filter; }
    void setTitle(const QString& title);
    QString title() const;
    void setCount(int count);
    int count() const { return m_count; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elideTitle();

    LibraryFilter m_filter;
    QString m_title;
    QString m_shownTitle;
    QString m_symbol;
    int m_count = 0;
    bool m_selected = false;
};

// The sidebar of the library browser (158 wide): "All", "Prompts", "Skills", then under the
// "CATEGORIES" heading one entry per category in library order. Choosing an entry sets the
// filter; a category's context menu offers "Share Category".
class LibrarySidebarView final : public QWidget {
    Q_OBJECT
public:
    LibrarySidebarView(PickerViewState& picker, QWidget* parent = nullptr);

    // Brings the entries up to the library's categories and counts and the chosen filter;
    // entries of categories that stay keep their widgets.
    void render(const QList<PromptCategory>& categories, const PickerViewState::LibraryCounts& counts);

    QList<LibrarySidebarButton*> entries() const;
    LibrarySidebarButton* entry(const LibraryFilter& filter) const;
    ThemedLabel* categoriesHeading() const { return m_heading; }
    // The items of an entry's context menu (none for the fixed entries).
    QStringList contextMenuItems(const LibraryFilter& filter) const;
    // What the context menu's "Share Category" does for the entry.
    void shareFromContextMenu(const LibraryFilter& filter);

    static constexpr int fixedWidth = 158;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showContextMenu(LibrarySidebarButton* entry, const QPoint& at);
    void release(LibrarySidebarButton* entry);

    PickerViewState& m_picker;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    QList<LibrarySidebarButton*> m_fixed;
    ThemedLabel* m_heading = nullptr;
    QList<QPointer<LibrarySidebarButton>> m_categories;
};
