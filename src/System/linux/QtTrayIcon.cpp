#include "System/linux/QtTrayIcon.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
QRectF availableAreaAt(QPointF point) {
    QScreen* screen = QGuiApplication::screenAt(point.toPoint());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->availableGeometry()) : QRectF();
}
} // namespace

QtTrayIcon::QtTrayIcon() {
    QObject::connect(&m_icon, &QSystemTrayIcon::activated, &m_icon, [this](QSystemTrayIcon::ActivationReason reason) {
        // Left (Trigger) and right (Context) clicks toggle alike; a double or middle click is not one.
        if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::Context) return;
        m_lastClick = QCursor::pos();
        if (m_clickHandler) m_clickHandler();
    });
}

void QtTrayIcon::setIcon(const QIcon& icon) { m_icon.setIcon(icon); }

void QtTrayIcon::setToolTip(const QString& toolTip) { m_icon.setToolTip(toolTip); }

void QtTrayIcon::show() { m_icon.show(); }

void QtTrayIcon::setClickHandler(std::function<void()> handler) { m_clickHandler = std::move(handler); }

TrayAnchor QtTrayIcon::anchor() {
    return anchorFor(QRectF(m_icon.geometry()), m_lastClick, QPointF(QCursor::pos()), availableAreaAt);
}

TrayAnchor QtTrayIcon::anchorFor(QRectF iconGeometry, std::optional<QPointF> lastClick, QPointF pointer,
                                 const std::function<QRectF(QPointF)>& areaAt) {
    if (iconGeometry.isValid() && !iconGeometry.isEmpty()) return {iconGeometry, areaAt(iconGeometry.center())};
    if (lastClick) return {QRectF(*lastClick, QSizeF(0, 0)), areaAt(*lastClick)};
    const QRectF area = areaAt(pointer);
    return {QRectF(area.topRight(), QSizeF(0, 0)), area};
}
