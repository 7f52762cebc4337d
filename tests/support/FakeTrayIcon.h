#pragma once

#include "System/TrayIcon.h"

// A tray icon whose anchor a test sets; click() is a left or right click on it.
class FakeTrayIcon final : public TrayIcon {
public:
    void setIcon(const QIcon& i) override {
        icon = i;
        ++iconSets;
    }
    void setToolTip(const QString& t) override { toolTip = t; }
    void show() override { shown = true; }
    void setClickHandler(std::function<void()> handler) override { clickHandler = std::move(handler); }
    TrayAnchor anchor() override { return anchorValue; }

    void click() {
        if (clickHandler) clickHandler();
    }

    QIcon icon;
    int iconSets = 0;
    QString toolTip;
    bool shown = false;
    std::function<void()> clickHandler;
    TrayAnchor anchorValue{QRectF(1200, 0, 24, 24), QRectF(0, 0, 1280, 800)};
};
