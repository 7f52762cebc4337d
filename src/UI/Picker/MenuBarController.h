#pragma once

#include "System/CompositorStatus.h"
#include "System/FocusEventMonitor.h"
#include "System/OutsideClickMonitor.h"
#include "System/PanelWindowHooks.h"
#include "System/TrayIcon.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <memory>

class AppState;
class MenuBarPickerPanel;
class MenuBarPickerView;

// The tray icon and the floating picker panel under it: shows the panel where the icon is,
// with the keyboard (hot key) or without taking it from the application the user is in (tray
// click), and closes it on a second click of the icon or a press into another application.
class MenuBarController final : public QObject {
    Q_OBJECT
public:
    struct Roles {
        std::shared_ptr<TrayIcon> trayIcon;
        std::shared_ptr<OutsideClickMonitor> outsideClicks;
        std::shared_ptr<CompositorStatus> compositor;
        std::shared_ptr<PanelWindowHooks> panelHooks;
    };

    // Gap between the panel and the icon, and between the panel and the screen's edges.
    static constexpr qreal margin = 8;

    explicit MenuBarController(Roles roles, QObject* parent = nullptr);
    ~MenuBarController() override;

    // The process's controller over the real roles, made on first use and never released.
    static MenuBarController& shared();

    // Keeps the state (weakly), sets up the tray icon and builds the hidden panel.
    void configure(AppState& appState);
    void showPicker();
    void closePicker();
    // The tray icon's action: closes a shown picker, else opens it without taking the keyboard.
    void togglePicker();

    MenuBarPickerPanel* panel() const { return m_panel.get(); }
    bool hasOutsideClickMonitor() const { return m_outsideClickMonitor != nullptr; }

    // The placement rule, with y pointing down: centred under the icon, `margin` below it, or
    // above it when there is no room below; then kept `margin` inside the available area, its
    // top-right limits winning for a panel larger than the area.
    static QPointF panelOrigin(QRectF icon, QRectF availableArea, QSizeF panelSize);

    // The tray's icon: the product's glyph at the size and pixel ratio the tray paints it,
    // in the palette's window-text colour.
    static QIcon trayGlyphIcon();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void position();
    void startOutsideClickMonitor();
    void stopOutsideClickMonitor();
    void handleOutsideClick();

    Roles m_roles;
    QPointer<AppState> m_appState;
    std::unique_ptr<MenuBarPickerPanel> m_panel;
    std::shared_ptr<FocusEventMonitor::Token> m_outsideClickMonitor;
    // When a press outside closed the panel: a tray whose icon is not our window reports the same
    // press as a click on the icon a moment later, which must not open it again.
    QElapsedTimer m_closedByOutsideClick;
};
