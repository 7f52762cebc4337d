#pragma once

#include <QWidget>

#include <functional>

class QWindow;

// An invisible child that tells its owner which window hosts it: onResolve gets the window (or
// none while the view is in no shown window) on a later turn of the event loop, once after it is
// made, whenever it is shown or moved to another parent, and at every report() the owner asks for.
class WindowAccessor final : public QWidget {
    Q_OBJECT
public:
    explicit WindowAccessor(std::function<void(QWindow*)> onResolve, QWidget* parent = nullptr);

    // Reports the window again on a later turn (the owner calls it when it updates).
    void report();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(QWindow*)> m_onResolve;
};
