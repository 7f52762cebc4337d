#include "System/linux/QtTrayIcon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace {
// Every press of the left or right button on Qt's XEmbed tray icon window is one click, however
// soon it follows the last; the window's own handling of those presses is not needed then.
class XEmbedPressFilter final : public QObject {
public:
    explicit XEmbedPressFilter(std::function<void()> onClick) : m_onClick(std::move(onClick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
            return false;
        if (!watched->isWidgetType() || watched->objectName() != QLatin1String("QSystemTrayIconSys")) return false;
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (button != Qt::LeftButton && button != Qt::RightButton) return false;
        if (type != QEvent::MouseButtonRelease) m_onClick();
        return true;
    }

private:
    std::function<void()> m_onClick;
};

QRectF availableAreaAt(QPointF point) {
    QScreen* screen = QGuiApplication::screenAt(point.toPoint());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? QRectF(screen->availableGeometry()) : QRectF();
}
} // namespace

QtTrayIcon::QtTrayIcon() : m_pressFilter(std::make_unique<XEmbedPressFilter>([this] { clicked(); })) {
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(m_pressFilter.get());
    // A StatusNotifier tray reports clicks as activations: left (Trigger) and right (Context)
    // toggle alike.
    QObject::connect(&m_icon, &QSystemTrayIcon::activated, &m_icon, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) clicked();
    });
}

void QtTrayIcon::clicked() {
    m_lastClick = QCursor::pos();
    if (m_clickHandler) m_clickHandler();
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
