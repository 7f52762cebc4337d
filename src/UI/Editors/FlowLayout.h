#pragma once

#include <QLayout>
#include <QList>

// The grid of variable chips: as many columns as fit at 86 points each with 8 between them,
// sharing the width equally; cells filled row by row, each item at the leading edge of its cell,
// 8 between rows. A panel too narrow for two columns shows one item per row.
class FlowLayout final : public QLayout {
    Q_OBJECT
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    static constexpr int minimumColumnWidth = 86;
    static constexpr int spacingBetween = 8;

    // How many columns a width holds.
    static int columnCount(int width);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
};
