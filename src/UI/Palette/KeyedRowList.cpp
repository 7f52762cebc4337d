/*
 * Shows a scrolling column of rows, each tied to a key, and reuses a key's widget when the list
 * changes. setRows() reconciles the column with the new keys through the caller's make and update,
 * and reveal() finds a row again by its key. Plain Up and Down go to onMove when one is set, so
 * its owner decides what moving means.
 */
#include "UI/Palette/KeyedRowList.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

KeyedRowList::KeyedRowList(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    m_content = new QWidget();
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(8, 8, 8, 8);
    m_column->setSpacing(2);
    m_column->addStretch(1);
    setWidget(m_content);
    // The pane's own background shows through (setWidget turned the filling on).
    m_content->setAutoFillBackground(false);
}

void KeyedRowList::setBackgroundTint(std::optional<Theme::Tint> tint) {
    m_background = tint;
    viewport()->update();
}

void KeyedRowList::paintEvent(QPaintEvent* event) {
    if (m_background) {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), Theme::color(palette(), *m_background));
    }
    QScrollArea::paintEvent(event);
}

void KeyedRowList::setRows(const QStringList& keys, const std::function<QWidget*(const QString&)>& make,
                           const std::function<void(QWidget*, const QString&)>& update) {
    QHash<QString, QWidget*> kept;
    for (const QString& key : keys) {
        // Taking the kept rows out leaves in m_rows just those whose keys are gone. Keys have to
        // be distinct, as one widget is held per key.
        QWidget* row = m_rows.take(key);
        if (!row) row = make(key);
        kept.insert(key, row);
    }
    for (QWidget* gone : std::as_const(m_rows)) {
        m_column->removeWidget(gone);
        delete gone;
    }
    m_rows = std::move(kept);
    for (int i = 0; i < keys.size(); ++i) {
        QWidget* row = m_rows.value(keys[i]);
        // A new row has index -1 and gets inserted. From A, B, C to C, A, B only C moves:
        // afterwards A and B already sit at 1 and 2. The stretch stays last.
        if (m_column->indexOf(row) != i) {
            m_column->removeWidget(row);
            m_column->insertWidget(i, row);
        }
        update(row, keys[i]);
        row->setVisible(true);
    }
    m_keys = keys;
}

void KeyedRowList::reveal(const QString& key) {
    if (QWidget* row = m_rows.value(key)) ensureWidgetVisible(row, 0, 8);
}

void KeyedRowList::keyPressEvent(QKeyEvent* event) {
    // Arrow keys may arrive with the keypad modifier, so it is left out of the comparison.
    if (onMove && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        onMove(event->key() == Qt::Key_Down ? 1 : -1);
        event->accept();
        return;
    }
    QScrollArea::keyPressEvent(event);
}
