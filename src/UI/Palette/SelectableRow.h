#pragma once

#include <QWidget>

// One row of a palette list: highlighted while it is the chosen one, chosen by a click; its
// context menu is asked for through contextMenuRequested (the list's owner builds it).
class SelectableRow : public QWidget {
    Q_OBJECT
public:
    explicit SelectableRow(QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

Q_SIGNALS:
    void clicked();
    void contextMenuRequested(QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool m_selected = false;
};
