#include "System/linux/QtTrayIcon.h"

#include <QApplication>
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

QtTrayIcon::QtTrayIcon() = default;

QtTrayIcon::~QtTrayIcon() = default;

QSystemTrayIcon* QtTrayIcon::icon() {
    // Made at first use, and only in a widget application: a process without one has no tray.
    if (m_icon || !qobject_cast<QApplication*>(QCoreApplication::instance())) return m_icon.get();
    m_icon = std::make_unique<QSystemTrayIcon>();
    m_pressFilter = std::make_unique<XEmbedPressFilter>([this] { clicked(); });
    QCoreApplication::instance()->installEventFilter(m_pressFilter.get());
    // A StatusNotifier tray reports clicks as activations: left (Trigger) and right (Context)
    // toggle alike.
    QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(), [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context) clicked();
    });
    return m_icon.get();
}

void QtTrayIcon::clicked() {
    m_lastClick = QCursor::pos();
    if (m_clickHandler) m_clickHandler();
}

void QtTrayIcon::setIcon(const QIcon& image) {
    if (QSystemTrayIcon* tray = icon()) tray->setIcon(image);
}

void QtTrayIcon::setToolTip(const QString& toolTip) {
    if (QSystemTrayIcon* tray = icon()) tray->setToolTip(toolTip);
}

void QtTrayIcon::show() {
    if (QSystemTrayIcon* tray = icon()) tray->show();
}

void QtTrayIcon::setClickHandler(std::function<void()> handler) { m_clickHandler = std::move(handler); }

TrayAnchor QtTrayIcon::anchor() {
    const QRectF geometry = m_icon ? QRectF(m_icon->geometry()) : QRectF();
    return anchorFor(geometry, m_lastClick, QPointF(QCursor::pos()), availableAreaAt);
}

TrayAnchor QtTrayIcon::anchorFor(QRectF iconGeometry, std::optional<QPointF> lastClick, QPointF pointer,
                                 const std::function<QRectF(QPointF)>& areaAt) {
    if (iconGeometry.isValid() && !iconGeometry.isEmpty()) return {iconGeometry, areaAt(iconGeometry.center())};
    if (lastClick) return {QRectF(*lastClick, QSizeF(0, 0)), areaAt(*lastClick)};
    const QRectF area = areaAt(pointer);
    return {QRectF(area.topRight(), QSizeF(0, 0)), area};
}
