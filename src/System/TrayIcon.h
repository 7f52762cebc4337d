#pragma once

#include <QIcon>
#include <QRectF>
#include <QString>

#include <functional>

// Where the tray icon stands on screen and the available area of the screen that holds it, in
// device-independent pixels with y pointing down.
struct TrayAnchor {
    QRectF icon;
    QRectF availableArea;
};

// The application's icon in the desktop's system tray.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    // Shows the icon; a tray that appears later takes it up then.
    virtual void show() = 0;
    // Called for a left and for a right click on the icon.
    virtual void setClickHandler(std::function<void()> handler) = 0;
    // The icon's geometry when the tray reports one; otherwise where the pointer was at the last
    // click on the icon, and before any click (or with no tray) the top-right corner of the
    // available area of the screen under the pointer. Never fails: the picker stays reachable.
    virtual TrayAnchor anchor() = 0;
};
