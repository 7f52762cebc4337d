/*
 * Scrolls a list of keyed rows while keeping widgets only for those in or near the viewport.
 * setRows() makes the keys unique and updates or releases the built rows; layoutRows() then
 * builds, measures, places and releases rows around the scroll position. Rows not measured yet
 * count with an estimated height. A Fenwick tree over height plus spacing converts between row
 * index and offset in logarithmic time. After a change of keys or spacing, rebuildHeights() must
 * run before layoutRows(), which relies on the heights and the tree.
 */
#include "UI/Common/LazyRowList.h"

#include "UI/Common/ThinScrollBar.h"

#include <QEvent>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace {
// A row's height at a width: what its layout asks for, never less than its minimum.
int heightAt(QWidget* widget, int width) {
    const int hfw = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    // The size hint counts only for a widget without height-for-width, since its height may belong
    // to another width. The floor of 1 keeps a row from having no height.
    return std::max({hfw, widget->minimumSizeHint().height(), hfw < 0 ? widget->sizeHint().height() : 0, 1});
}

constexpr int defaultEstimate = 72;
} // namespace

LazyRowList::LazyRowList(Build build, Update update, QWidget* parent)
    : QAbstractScrollArea(parent), m_build(std::move(build)), m_update(std::move(update)) {
    setFrameShape(QFrame::NoFrame);
    ThinScrollBar::install(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(24);
}

LazyRowList::~LazyRowList() = default;

void LazyRowList::setHeader(QWidget* header) {
    if (m_header) m_header->deleteLater();
    m_header = header;
    if (header) {
        header->setParent(viewport());
        header->show();
    }
    layoutRows();
}

void LazyRowList::setContentMargins(const QMargins& margins) {
    m_margins = margins;
    layoutRows();
}

void LazyRowList::setSpacing(int spacing) {
    m_spacing = spacing;
    rebuildHeights();
    layoutRows();
}

void LazyRowList::setRows(const QStringList& keys) {
    // Compared with the list as given: m_keys may carry suffixes and would differ from the same
    // input.
    if (keys == m_givenKeys) {
        // The same rows (a re-render): only their contents may have changed.
        updateRows();
        return;
    }
    m_givenKeys = keys;
    // Keys are made unique: a second row under one key (two items with one id) is a row of its
    // own. The index of every key serves the built rows below.
    m_keys = keys;
    QHash<QString, int> indexOf;
    indexOf.reserve(keys.size());
    for (int i = 0; i < m_keys.size(); ++i) {
        QString& key = m_keys[i];
        if (indexOf.contains(key)) {
            // Three rows keyed "a" become "a", "a#2" and "a#3".
            const QString base = key;
            for (int n = 2; indexOf.contains(key); ++n) key = base + QLatin1Char('#') + QString::number(n);
        }
        indexOf.insert(key, i);
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        const auto found = indexOf.constFind(it.key());
        if (found == indexOf.constEnd()) {
            release(it.value());
            it = m_rows.erase(it);
        } else {
            // A row that stays may have moved, so it is updated with its new index.
            m_update(it.value(), *found);
            ++it;
        }
    }
    rebuildHeights();
    layoutRows();
}

void LazyRowList::updateRows() {
    // The built rows are the ones the last layout placed.
    for (int i = m_shownFirst; i < m_shownEnd && i < int(m_keys.size()); ++i)
        if (QWidget* row = m_rows.value(m_keys[i])) m_update(row, i);
    layoutRows();
}

void LazyRowList::scrollToTop() { verticalScrollBar()->setValue(0); }

QWidget* LazyRowList::rowWidget(const QString& key) const { return m_rows.value(key); }

QStringList LazyRowList::builtKeys() const {
    QStringList keys;
    for (const QString& key : m_keys)
        if (m_rows.contains(key)) keys.append(key);
    return keys;
}

void LazyRowList::rebuildHeights() {
    const int n = int(m_keys.size());
    const int estimate = m_estimate > 0 ? m_estimate : defaultEstimate;
    m_heights.assign(size_t(n), estimate);
    // Measures are kept by key, so a row whose widget was released still counts with its real
    // height.
    for (int i = 0; i < n; ++i) {
        const auto found = m_measured.constFind(m_keys[i]);
        if (found != m_measured.constEnd()) m_heights[size_t(i)] = *found;
    }
    // The tree built in linear time: each node adds itself to its parent.
    m_tree.assign(size_t(n) + 1, 0);
    // Node i sums the i & -i rows that end at row i - 1. Heights 10, 20, 30, 40 without spacing
    // give nodes 10, 30, 30, 100.
    for (int i = 1; i <= n; ++i) {
        m_tree[size_t(i)] += m_heights[size_t(i - 1)] + m_spacing;
        const int parent = i + (i & -i);
        if (parent <= n) m_tree[size_t(parent)] += m_tree[size_t(i)];
    }
}

void LazyRowList::setHeight(int index, int height) {
    const int delta = height - m_heights[size_t(index)];
    if (delta == 0) return;
    m_heights[size_t(index)] = height;
    // Only the nodes that cover the row change: for index 0 of four rows, nodes 1, 2 and 4.
    for (int i = index + 1; i < int(m_tree.size()); i += i & -i) m_tree[size_t(i)] += delta;
}

qint64 LazyRowList::prefix(int count) const {
    qint64 sum = 0;
    // Removing the lowest set bit steps to the node before: three rows are node 3 plus node 2.
    for (int i = count; i > 0; i -= i & -i) sum += m_tree[size_t(i)];
    return sum;
}

int LazyRowList::indexAt(int y) const {
    // The largest count of rows whose total (with spacing) stays at or above `y`.
    const qint64 target = qint64(y) - m_margins.top() - headerBlock();
    if (target <= 0) return 0;
    int position = 0;
    qint64 remaining = target;
    int step = 1;
    while (step * 2 <= int(m_heights.size())) step *= 2;
    // Descends the tree by halving steps. With heights 10, 20, 30, 40 and a target of 35, step 4
    // is too much (100), step 2 fits (30, leaving 5) and step 1 doesn't (30), so the answer is
    // index 2.
    for (; step > 0; step /= 2) {
        const int next = position + step;
        if (next <= int(m_heights.size()) && m_tree[size_t(next)] <= remaining) {
            position = next;
            remaining -= m_tree[size_t(next)];
        }
    }
    // A position past the end gives the last row.
    return std::min(position, std::max(0, int(m_heights.size()) - 1));
}

int LazyRowList::headerBlock() const { return m_header ? m_headerHeight + m_spacing : 0; }

int LazyRowList::rowWidth() const { return std::max(1, viewport()->width() - m_margins.left() - m_margins.right()); }

int LazyRowList::rowTop(int index) const { return int(m_margins.top() + headerBlock() + prefix(index)); }

int LazyRowList::contentHeight() const {
    const qint64 rows = prefix(int(m_heights.size()));
    // The tree counts spacing after every row, the last included: three rows of 50 with spacing 10
    // sum to 180 but take 170.
    const qint64 spacingAfterLast = m_heights.empty() ? 0 : m_spacing;
    return int(m_margins.top() + headerBlock() + rows - spacingAfterLast + m_margins.bottom());
}

void LazyRowList::layoutRows() {
    // Setting the bar's range below can move its value, which comes back here through
    // scrollContentsBy(). The nested call is dropped, and the comparison at the end makes up for
    // it.
    if (m_laying) return;
    m_laying = true;
    const int width = rowWidth();
    const int viewHeight = viewport()->height();
    int y = verticalScrollBar()->value();

    if (m_header) {
        const int h = heightAt(m_header, width);
        m_headerHeight = h;
        m_header->setGeometry(m_margins.left(), m_margins.top() - y, width, h);
    } else {
        m_headerHeight = 0;
    }

    QSet<QString> shown;
    const int n = int(m_keys.size());
    m_shownFirst = m_shownEnd = 0;
    if (n > 0) {
        // Starts above the visible part by the overscan, so rows exist before they scroll into
        // view.
        int index = indexAt(y - overscan);
        m_shownFirst = index;
        int top = rowTop(index);
        while (index < n && top < y + viewHeight + overscan) {
            const QString& key = m_keys[index];
            QWidget* row = m_rows.value(key);
            if (!row) {
                row = m_build(index);
                row->setParent(viewport());
                m_rows.insert(key, row);
                m_update(row, index);
            }
            const int h = heightAt(row, width);
            if (m_estimate == 0) {
                // The first measure becomes the estimate of every row not built yet.
                m_estimate = h;
                rebuildHeights();
            }
            // Remembers the height beyond the widget's life; setHeight() then corrects the tree,
            // so later offsets and the scroll range use the real value.
            m_measured.insert(key, h);
            setHeight(index, h);
            row->setGeometry(m_margins.left(), top - y, width, h);
            // A widget given a new parent is hidden until shown.
            if (row->isHidden()) row->show();
            shown.insert(key);
            top += h + m_spacing;
            ++index;
        }
        // The half-open range [m_shownFirst, m_shownEnd) tells updateRows() which rows are built.
        m_shownEnd = index;
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        release(it.value());
        it = m_rows.erase(it);
    }

    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewHeight);
    bar->setRange(0, std::max(0, contentHeight() - viewHeight));
    m_laying = false;
    // The rows were placed for the old value `y`, so a moved bar needs another pass. m_laying has
    // to be cleared first or that call would return at once.
    if (bar->value() != y) layoutRows(); // clamped by the new range
    viewport()->update();
}

// Hiding takes effect now, while deletion waits for the event loop. Callers erase the row from
// m_rows themselves.
void LazyRowList::release(QWidget* row) {
    // Later: the row may be the sender of the click that changed the list.
    row->hide();
    row->deleteLater();
}

void LazyRowList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutRows();
}

// No pixels are shifted: each row is placed again from the bar's value, so the deltas aren't
// needed.
void LazyRowList::scrollContentsBy(int, int) { layoutRows(); }

bool LazyRowList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) {
        // A built row (or the header) asks for another height.
        layoutRows();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
