#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QMargins>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

// A vertical scrolling list that builds only the rows near its visible part (the lazily built
// stack of the design), so ten thousand items cost what a screenful does. Rows are identified by
// keys: a row whose key stays from one setRows() to the next keeps its widget (and with it the
// focus, a pressed button, the pointer's hover), brought up to date by `update`; the others are
// built when they come near the viewport and released when they leave it. Rows not built yet
// count with the height of the last row measured; each built row is measured at the list's width
// (its heightForWidth), and the measure is kept by key.
class LazyRowList final : public QAbstractScrollArea {
    Q_OBJECT
public:
    using Build = std::function<QWidget*(int index)>;
    using Update = std::function<void(QWidget* row, int index)>;

    LazyRowList(Build build, Update update, QWidget* parent = nullptr);
    ~LazyRowList() override;

    // A widget above the rows that scrolls with them (a heading), or none.
    void setHeader(QWidget* header);
    void setContentMargins(const QMargins& margins);
    void setSpacing(int spacing);

    // The rows, in order. Built rows whose key is kept are updated and stay; the rest go. A key
    // listed again is taken as the key and "#2" (then "#3", ...).
    void setRows(const QStringList& keys);
    // Brings every built row up to date (the items may have changed under the same keys).
    void updateRows();
    const QStringList& keys() const { return m_keys; }
    void scrollToTop();

    // The built row of a key; none when it is not built (not near the viewport).
    QWidget* rowWidget(const QString& key) const;
    // The keys of the built rows, in list order.
    QStringList builtKeys() const;
    // The height of all rows with their margins, as far as it is known.
    int contentHeight() const;
    // The top of the row at `index` in content coordinates (scrolling not applied).
    int rowTop(int index) const;

    // Room built beyond each edge of the viewport.
    static constexpr int overscan = 160;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void rebuildHeights();
    void setHeight(int index, int height);
    qint64 prefix(int count) const;
    // The first row whose bottom lies below `y` (content coordinates).
    int indexAt(int y) const;
    int headerBlock() const;
    int rowWidth() const;
    void layoutRows();
    void release(QWidget* row);

    Build m_build;
    Update m_update;
    QPointer<QWidget> m_header;
    int m_headerHeight = 0;
    QMargins m_margins;
    int m_spacing = 0;
    QStringList m_givenKeys;
    QStringList m_keys;
    // Height of each row, and a Fenwick tree of height plus spacing for offsets in log time.
    std::vector<int> m_heights;
    std::vector<qint64> m_tree;
    QHash<QString, int> m_measured;
    int m_estimate = 0;
    QHash<QString, QWidget*> m_rows;
    int m_shownFirst = 0;
    int m_shownEnd = 0;
    bool m_laying = false;
};
