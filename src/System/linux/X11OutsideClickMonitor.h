#pragma once

#include "System/OutsideClickMonitor.h"

#include <QtGlobal>

// XInput 2 raw presses of the left and right buttons on the root window, on a connection of its
// own; a press while the pointer is over a window of this process (the panel, the tray icon) is
// not reported.
class X11OutsideClickMonitor final : public OutsideClickMonitor {
public:
    explicit X11OutsideClickMonitor(qint64 ownProcessID);
    std::shared_ptr<FocusEventMonitor::Token> addMouseDownMonitor(std::function<void()> handler) override;

private:
    qint64 m_ownProcessID;
};
