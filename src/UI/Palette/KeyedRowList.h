#pragma once

#include "UI/Common/Theme.h"

#include <QHash>
#include <QScrollArea>
#include <QStringList>

#include <functional>
#include <optional>

class QVBoxLayout;

// A scrolling column of rows, each known by a key. A new list of keys keeps the row of every key
// that stays (its widget, updated in place), makes rows for new keys and drops the rest, so the
// scroll position, the keyboard focus and a row's state survive a refresh. Up and Down, while the
// list has the keyboard focus, go to onMove.
class KeyedRowList final : public QScrollArea {
    Q_OBJECT
public:
    explicit KeyedRowList(QWidget* parent = nullptr);

    // `make` builds the row of a new key; `update` brings a row (new or kept) up to date.
    void setRows(const QStringList& keys, const std::function<QWidget*(const QString& key)>& make,
                 const std::function<void(QWidget* row, const QString& key)>& update);
    QWidget* row(const QString& key) const { return m_rows.value(key); }
    const QStringList& keys() const { return m_keys; }
    // Scrolls so that the row shows whole.
    void reveal(const QString& key);

    // A fill under the rows (the sidebar's); none by default.
    void setBackgroundTint(std::optional<Theme::Tint> tint);

    std::function<void(int delta)> onMove;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QStringList m_keys;
    QHash<QString, QWidget*> m_rows;
    std::optional<Theme::Tint> m_background;
};
