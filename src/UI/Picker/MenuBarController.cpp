/*
 * Ties a tray icon to the picker panel: it builds the panel, places it next to the icon and closes
 * it on a press outside. configure() has to run first, since showPicker() returns without a state
 * and a panel. A tray click goes through togglePicker(), which either closes the panel or passes
 * the request to the application state. The outside-click monitor is meant to run only while the
 * panel is up, so closing releases it.
 */
#include "UI/Picker/MenuBarController.h"

#include "State/AppState.h"
#include "UI/Common/KestavineGlyph.h"
#include "UI/Picker/MenuBarPickerPanel.h"
#include "UI/Picker/MenuBarPickerView.h"

#include <QApplication>
#include <QCursor>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {
// How long after an outside press closed the panel a tray click counts as that same press.
constexpr qint64 samePressWindowMs = 400;

// Draws the glyph for whatever size and pixel ratio is asked, in the current palette.
class TrayGlyphEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawImage(QRectF(rect), glyph(QSizeF(rect.size()), ratio));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // `size` is in device pixels here (QIcon::pixmap has multiplied it by `scale`).
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal scale) override {
        // Turns device pixels back into logical size: 44 x 44 at scale 2 asks for a 22 x 22 glyph
        // at ratio 2.
        return QPixmap::fromImage(glyph(QSizeF(size) / scale, scale));
    }
    QIconEngine* clone() const override { return new TrayGlyphEngine; }
    QString key() const override { return QStringLiteral("KestavineTrayGlyph"); }

private:
    static QImage glyph(QSizeF size, qreal ratio) {
        return KestavineGlyph::templateGlyph(size, ratio, QGuiApplication::palette().color(QPalette::WindowText));
    }
};
} // namespace

MenuBarController::MenuBarController(Roles roles, QObject* parent) : QObject(parent), m_roles(std::move(roles)) {}

MenuBarController::~MenuBarController() = default;

QIcon MenuBarController::trayGlyphIcon() { return QIcon(new TrayGlyphEngine); }

void MenuBarController::configure(AppState& appState) {
    m_appState = &appState;
    if (m_roles.trayIcon) {
        m_roles.trayIcon->setIcon(trayGlyphIcon());
        m_roles.trayIcon->setToolTip(QStringLiteral("Kestavine"));
        m_roles.trayIcon->setClickHandler([this] { togglePicker(); });
        m_roles.trayIcon->show();
        // The glyph follows the palette (a light or dark theme chosen while running).
        if (qApp) qApp->installEventFilter(this);
    }
    if (!m_panel) {
        m_panel = std::make_unique<MenuBarPickerPanel>(m_roles.compositor && m_roles.compositor->isCompositing());
        m_panel->setContentView(new MenuBarPickerView(appState, m_panel.get()));
        // A close made by the window manager hides the panel without closePicker().
        m_panel->installEventFilter(this);
    }
}

bool MenuBarController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange && m_roles.trayIcon)
        m_roles.trayIcon->setIcon(trayGlyphIcon());
    // Without this the monitor would go on running for a hidden panel.
    if (watched == m_panel.get() && event->type() == QEvent::Close) stopOutsideClickMonitor();
    return QObject::eventFilter(watched, event);
}

void MenuBarController::showPicker() {
    if (!m_appState || !m_panel) return;
    AppState& state = *m_appState;
    if (!m_panel->isVisible() && m_roles.compositor) m_panel->setCompositing(m_roles.compositor->isCompositing());
    m_panel->contentView()->resetForShowing();
    position();

    const bool takeKeyboard = state.pickerAutoFocusSearch();
    // Read when the window is mapped: the tray path leaves the active application active.
    m_panel->setAttribute(Qt::WA_ShowWithoutActivating, !takeKeyboard);
    // Forces the native window into being, since windowHandle() is null before that and is
    // dereferenced below.
    m_panel->winId();
    if (m_roles.panelHooks) m_roles.panelHooks->prepareForShowing(*m_panel->windowHandle());
    m_panel->show();
    m_panel->raise();
    if (takeKeyboard && m_roles.panelHooks) m_roles.panelHooks->activate(*m_panel->windowHandle());

    // Showing an open panel again keeps the monitor it has.
    if (!m_outsideClickMonitor) startOutsideClickMonitor();
}

void MenuBarController::closePicker() {
    if (m_panel) m_panel->hide();
    stopOutsideClickMonitor();
    if (m_appState) m_appState->palettePresented = false;
}

void MenuBarController::togglePicker() {
    if (m_panel && m_panel->isVisible()) {
        closePicker();
        return;
    }
    // A press on the tray icon with the panel open is also a press outside it. The monitor closes
    // the panel first, and the click then finds it hidden and would reopen it. A click 120 ms
    // after such a close is therefore ignored, one after 500 ms opens the panel.
    if (m_closedByOutsideClick.isValid() && m_closedByOutsideClick.elapsed() < samePressWindowMs) return;
    if (!m_appState) return;
    m_appState->pickerAutoFocusSearch = false;
    m_appState->handlePaletteInvocation(true);
}

void MenuBarController::position() {
    if (!m_roles.trayIcon) return;
    const TrayAnchor anchor = m_roles.trayIcon->anchor();
    const QPointF origin = panelOrigin(anchor.icon, anchor.availableArea, QSizeF(m_panel->size()));
    m_panel->move(QPoint(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(origin.y()))));
}

// Centres the panel under the icon, or puts it above when there is no room below, then clamps it
// to the area. Take a margin of 8, an area of 1920 x 1080, a panel of 360 x 500 and an icon
// spanning 1800 to 1824 across and 1050 to 1074 down. Below would start at 1082 and overflow, so y
// becomes 542; x starts as 1632 and is clamped to 1552. If the panel is too large for the area,
// the last clamp wins: the right edge across, the top edge down.
QPointF MenuBarController::panelOrigin(QRectF icon, QRectF area, QSizeF panel) {
    qreal x = icon.center().x() - panel.width() / 2;
    qreal y = icon.bottom() + margin;
    if (y + panel.height() > area.bottom() - margin) y = icon.top() - margin - panel.height();
    x = std::max(x, area.left() + margin);
    x = std::min(x, area.right() - panel.width() - margin);
    y = std::min(y, area.bottom() - panel.height() - margin);
    y = std::max(y, area.top() + margin);
    return {x, y};
}

void MenuBarController::startOutsideClickMonitor() {
    if (!m_roles.outsideClicks) return;
    QPointer<MenuBarController> self(this);
    // The delay also lets this callback return before closePicker() resets the monitor that is
    // calling it.
    m_outsideClickMonitor = m_roles.outsideClicks->addMouseDownMonitor([self] {
        // Looked at on a later turn of the loop, where the pointer is then.
        QTimer::singleShot(0, self, [self] {
            if (self) self->handleOutsideClick();
        });
    });
}

void MenuBarController::stopOutsideClickMonitor() { m_outsideClickMonitor.reset(); }

void MenuBarController::handleOutsideClick() {
    if (!m_panel || !m_panel->isVisible()) return;
    if (QRectF(m_panel->frameGeometry()).contains(QPointF(QCursor::pos()))) return;
    closePicker();
    // Started only for outside closes, so closing by a tray click does not hold back the next
    // click.
    m_closedByOutsideClick.start();
}
