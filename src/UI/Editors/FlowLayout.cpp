/*
 * Lays items out in rows of equally wide columns, as many as the width allows. arrange() holds the
 * whole calculation: heightForWidth() runs it as a measurement and setGeometry() runs it to place
 * the items, so both agree on the height. The layout owns its items until takeAt() hands one over.
 */
#include "UI/Editors/FlowLayout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

int FlowLayout::columnCount(int width) {
    // n columns need n - 1 gaps, so one gap is added to the width before dividing. With a minimum
    // of 100 and a spacing of 10, a width of 320 gives 330 / 110 = 3 columns. A narrower width
    // than one column still gives 1, which keeps later divisions valid.
    return std::max(1, (width + spacingBetween) / (minimumColumnWidth + spacingBetween));
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const { return minimumSize(); }

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
    // The width is capped at one column, so a wide item cannot stop the container from shrinking;
    // arrange() narrows that item to its cell.
    return QSize(std::min(size.width(), minimumColumnWidth), size.height());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    // An early return, since the final subtraction would otherwise give a negative height.
    if (m_items.isEmpty()) return 0;
    const int columns = columnCount(rect.width());
    const int cellWidth = std::max(1, (rect.width() - spacingBetween * (columns - 1)) / columns);
    int y = rect.y();
    for (qsizetype rowStart = 0; rowStart < m_items.size(); rowStart += columns) {
        int rowHeight = 0;
        // The tallest item sets the row's height and has to be known before the next row's y; the
        // last row may be shorter than the others.
        for (qsizetype i = rowStart; i < std::min<qsizetype>(rowStart + columns, m_items.size()); ++i)
            rowHeight = std::max(rowHeight, m_items[i]->sizeHint().height());
        if (apply) {
            for (qsizetype i = rowStart; i < std::min<qsizetype>(rowStart + columns, m_items.size()); ++i) {
                const int column = int(i - rowStart);
                const QSize hint = m_items[i]->sizeHint();
                const int x = rect.x() + column * (cellWidth + spacingBetween);
                // Items keep their preferred size at the cell's top left and are not stretched;
                // just the width is limited to the cell.
                m_items[i]->setGeometry(QRect(x, y, std::min(hint.width(), cellWidth), hint.height()));
            }
        }
        y += rowHeight + spacingBetween;
    }
    // Removes the gap added after the last row: rows of 20 and 24 with a spacing of 10 give 54,
    // not 64.
    return y - spacingBetween - rect.y();
}
