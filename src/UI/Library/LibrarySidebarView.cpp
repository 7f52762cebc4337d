/*
 * Draws the filter entries and keeps them matched to the categories, the counts and the chosen
 * filter. A click only writes the picker's libraryFilter; the highlight changes when render() next
 * runs and compares each entry's filter with the chosen one. The category entries sit below the
 * heading in the same order as m_categories, and render() depends on that to turn a list position
 * into a layout position. An entry works out its elided title when title, count or width changes,
 * so painting just draws the stored text.
 */
#include "UI/Library/LibrarySidebarView.h"

#include "State/AppState.h"
#include "UI/Common/IconProvider.h"
#include "UI/Common/ThemedLabel.h"
#include "UI/Common/ThinScrollBar.h"
#include "UI/Common/ViewObserver.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// An entry is made up, from left to right, of padding, symbolBox, gap, title, minimumGap, count
// and padding. elideTitle() and paintEvent() both add these up and have to agree, or the title
// would be cut short or run into the count.
constexpr int symbolBox = 14;
constexpr int symbolSize = 12;
constexpr int padding = 8;
constexpr int gap = 7;
constexpr int minimumGap = 4;

QFont titleFont() { return Theme::font(Theme::TextStyle::caption, QFont::DemiBold); }
QFont countFont() { return Theme::font(Theme::TextStyle::caption2, QFont::DemiBold); }
} // namespace

LibrarySidebarButton::LibrarySidebarButton(LibraryFilter filter, const QString& title, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), m_filter(std::move(filter)), m_title(title), m_symbol(symbol) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    elideTitle();
}

void LibrarySidebarButton::setTitle(const QString& title) {
    if (title == m_title) return;
    m_title = title;
    setAccessibleName(title);
    elideTitle();
    update();
}

QString LibrarySidebarButton::title() const { return m_title; }

void LibrarySidebarButton::setCount(int count) {
    if (count == m_count) return;
    m_count = count;
    // The count's width decides the room left for the title: going from 9 to 10 can shorten it.
    elideTitle();
    update();
}

void LibrarySidebarButton::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

QSize LibrarySidebarButton::sizeHint() const {
    const int line = std::max(QFontMetrics(titleFont()).height(), symbolSize);
    // The 20 is the column's left and right margins of 10 each, giving 158 - 20 = 138. The height
    // follows the taller of text and symbol: a line of 15 gives 15 + 16 = 31.
    return QSize(LibrarySidebarView::fixedWidth - 20, line + 2 * padding);
}

QSize LibrarySidebarButton::minimumSizeHint() const { return QSize(60, sizeHint().height()); }

void LibrarySidebarButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    elideTitle();
}

void LibrarySidebarButton::elideTitle() {
    // The title gives way to the count; a very long name is measured by its head only.
    const QString count = QString::number(m_count);
    const int countWidth = QFontMetrics(countFont()).horizontalAdvance(count);
    // At width 138 with a count 12 wide this is 138 - 16 - 14 - 7 - 4 - 12 = 85. In a narrow entry
    // it can drop below zero, hence the clamp when eliding.
    const int room = width() - 2 * padding - symbolBox - gap - minimumGap - countWidth;
    QString head = m_title.left(512);
    head.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_shownTitle = QFontMetrics(titleFont()).elidedText(head, Qt::ElideRight, std::max(0, room));
    // The tooltip is set whenever the drawn text differs from the title, which covers an elided
    // title, one longer than 512 characters and one with a line break.
    setToolTip(m_shownTitle == m_title ? QString() : plainTextToolTip(m_title));
}

void LibrarySidebarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& p = palette();
    const QRectF area(rect());
    if (m_selected) Theme::fillRounded(painter, area, 10, Theme::color(p, Theme::Role::accent, 0.18));
    else if (underMouse() || isDown()) Theme::fillRounded(painter, area, 10, Theme::color(p, Theme::Role::primary, 0.05));
    if (hasFocus()) Theme::strokeOutline(painter, area, 10, Theme::color(p, Theme::Role::accent, 0.6));

    const QColor ink = Theme::color(p, m_selected ? Theme::Role::accent : Theme::Role::secondary);
    const int midY = height() / 2;
    const QImage symbol = IconProvider::image(m_symbol, symbolSize, devicePixelRatioF(), ink);
    painter.drawImage(QRectF(padding + (symbolBox - symbolSize) / 2.0, midY - symbolSize / 2.0, symbolSize, symbolSize), symbol);

    const QString count = QString::number(m_count);
    painter.setFont(countFont());
    const int countWidth = QFontMetrics(countFont()).horizontalAdvance(count);
    painter.setPen(Theme::color(p, Theme::Role::tertiary));
    painter.drawText(QRect(width() - padding - countWidth, 0, countWidth, height()), Qt::AlignVCenter | Qt::AlignRight, count);

    painter.setFont(titleFont());
    painter.setPen(Theme::color(p, m_selected ? Theme::Role::primary : Theme::Role::secondary));
    // The title starts at 8 + 14 + 7 = 29; at width 138 with a count 12 wide it gets 138 - 29 - 8
    // - 12 - 4 = 85, the same room as in elideTitle().
    const int left = padding + symbolBox + gap;
    painter.drawText(QRect(left, 0, width() - left - padding - countWidth - minimumGap, height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_shownTitle);
}

LibrarySidebarView::LibrarySidebarView(PickerViewState& picker, QWidget* parent) : QWidget(parent), m_picker(picker) {
    setFixedWidth(fixedWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget();
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(10, 10, 10, 10);
    m_column->setSpacing(6);
    const struct {
        LibraryFilter filter;
        const char* title;
        const char* symbol;
    } fixed[] = {{LibraryFilter::all(), "All", "square.grid.2x2"},
                 {LibraryFilter::prompts(), "Prompts", "text.quote"},
                 {LibraryFilter::skills(), "Skills", "wand.and.stars"}};
    for (const auto& f : fixed) {
        auto* entry = new LibrarySidebarButton(f.filter, QString::fromLatin1(f.title), QString::fromLatin1(f.symbol));
        connect(entry, &QAbstractButton::clicked, this, [this, filter = f.filter] { m_picker.libraryFilter = filter; });
        m_column->addWidget(entry);
        m_fixed.append(entry);
    }
    m_heading = new ThemedLabel(QStringLiteral("CATEGORIES"), Theme::TextStyle::caption2, {Theme::Role::tertiary},
                                QFont::DemiBold);
    m_heading->setContentsMargins(8, 10, 8, 0);
    m_column->addWidget(m_heading);
    // Category entries are inserted ahead of this stretch, which keeps the whole column packed at
    // the top.
    m_column->addStretch(1);
    m_scroll = clearScrollArea(content);
    outer->addWidget(m_scroll);
}

void LibrarySidebarView::render(const QList<PromptCategory>& categories, const PickerViewState::LibraryCounts& counts) {
    const LibraryFilter chosen = m_picker.libraryFilter();
    for (LibrarySidebarButton* entry : std::as_const(m_fixed)) {
        entry->setCount(counts.count(entry->filter()));
        entry->setSelected(entry->filter() == chosen);
    }
    // Entries follow the categories by position; an entry keeps its widget while its id stays
    // at its place (the usual refresh), and is rebuilt where the order changed.
    const int heading = int(m_column->indexOf(m_heading));
    for (int i = 0; i < categories.size(); ++i) {
        const PromptCategory& category = categories[i];
        const LibraryFilter filter = LibraryFilter::category(category.id);
        // Null past the end of the old list, or when the widget behind the guarded pointer has
        // been destroyed; both lead to a new entry.
        LibrarySidebarButton* entry = i < m_categories.size() ? m_categories[i].data() : nullptr;
        // Going from A, B, C to B, A, C rebuilds the first two and keeps C; dropping A from A, B,
        // C rebuilds both remaining places and releases the last.
        if (entry && !(entry->filter() == filter)) {
            release(entry);
            entry = nullptr;
        }
        if (!entry) {
            entry = new LibrarySidebarButton(filter, category.name, QStringLiteral("folder"));
            entry->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(entry, &QAbstractButton::clicked, this, [this, filter] { m_picker.libraryFilter = filter; });
            connect(entry, &QWidget::customContextMenuRequested, this,
                    [this, entry](const QPoint& at) { showContextMenu(entry, at); });
            // A released entry has already left the layout, so this index fills its place without
            // shifting the ones after it.
            m_column->insertWidget(heading + 1 + i, entry);
            if (i < m_categories.size()) m_categories[i] = entry;
            else m_categories.append(entry);
        }
        entry->setTitle(category.name);
        entry->setCount(counts.count(filter));
        entry->setSelected(filter == chosen);
    }
    while (m_categories.size() > categories.size()) {
        if (LibrarySidebarButton* gone = m_categories.takeLast()) release(gone);
    }
    ViewObserver::setVisible(m_heading, !categories.isEmpty());
}

void LibrarySidebarView::release(LibrarySidebarButton* entry) {
    // Out of the column at once; deleted later, since it may be the sender of this turn's click.
    m_column->removeWidget(entry);
    // Leaving the layout doesn't hide a widget; without this it would stay painted at its old spot
    // until deletion.
    entry->hide();
    entry->deleteLater();
}

QList<LibrarySidebarButton*> LibrarySidebarView::entries() const {
    QList<LibrarySidebarButton*> all = m_fixed;
    for (const auto& entry : m_categories)
        if (entry) all.append(entry);
    return all;
}

LibrarySidebarButton* LibrarySidebarView::entry(const LibraryFilter& filter) const {
    for (LibrarySidebarButton* entry : entries())
        if (entry->filter() == filter) return entry;
    return nullptr;
}

QStringList LibrarySidebarView::contextMenuItems(const LibraryFilter& filter) const {
    if (filter.kind() != LibraryFilter::Kind::category) return {};
    if (!m_picker.appState().categoriesByID().contains(filter.categoryID())) return {};
    return {QStringLiteral("Share Category")};
}

// Looks the category up again instead of relying on what the menu saw, since it can disappear
// while the menu is open. The hash is kept in a local so that the iterator stays valid through the
// call.
void LibrarySidebarView::shareFromContextMenu(const LibraryFilter& filter) {
    const auto categories = m_picker.appState().categoriesByID();
    const auto found = categories.constFind(filter.categoryID());
    if (filter.kind() == LibraryFilter::Kind::category && found != categories.constEnd())
        m_picker.shareLibraryCategory(*found);
}

void LibrarySidebarView::showContextMenu(LibrarySidebarButton* entry, const QPoint& at) {
    // Copied, because exec() runs its own event loop and a render() during it may delete the
    // entry. A dismissed menu returns null, which doesn't match the action.
    const LibraryFilter filter = entry->filter();
    if (contextMenuItems(filter).isEmpty()) return;
    QMenu menu(this);
    QAction* share = menu.addAction(QStringLiteral("Share Category"));
    if (menu.exec(entry->mapToGlobal(at)) == share) shareFromContextMenu(filter);
}

void LibrarySidebarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(palette(), Theme::Role::white, 0.035));
}
