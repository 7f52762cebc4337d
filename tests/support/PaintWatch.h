#pragma once

#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

// Notes, on `clock`, when a watched widget is first painted after `paintedAt` was set to -1.
class PaintWatch final : public QObject {
public:
    QElapsedTimer* clock = nullptr;
    qint64 paintedAt = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && paintedAt < 0) paintedAt = clock->nsecsElapsed();
        return false;
    }
};
