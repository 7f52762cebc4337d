#pragma once

#include "System/TrayIcon.h"

#include <QPointF>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

// The tray icon over QSystemTrayIcon: an XEmbed tray reports the icon's geometry; a
// StatusNotifier tray, or none, reports none, and then the anchor follows the rule of the role.
class QtTrayIcon final : public TrayIcon {
public:
    QtTrayIcon();
    ~QtTrayIcon() override;

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& toolTip) override;
    void show() override;
    void setClickHandler(std::function<void()> handler) override;
    TrayAnchor anchor() override;

    // The rule itself: `iconGeometry` as the tray reports it (empty for none), the pointer's
    // position at the last click on the icon, the pointer's position now, and the available
    // area of the screen at a point (the primary screen's when no screen holds it).
    static TrayAnchor anchorFor(QRectF iconGeometry, std::optional<QPointF> lastClick, QPointF pointer,
                                const std::function<QRectF(QPointF)>& availableAreaAt);

private:
    QSystemTrayIcon* icon();
    void clicked();

    std::unique_ptr<QSystemTrayIcon> m_icon;
    // Presses on an XEmbed icon, taken before Qt makes a second one a double click (which it
    // reports for the left button only).
    std::unique_ptr<QObject> m_pressFilter;
    std::function<void()> m_clickHandler;
    std::optional<QPointF> m_lastClick;
};
