/*
 * Builds the palette view inside a panel it owns, centres the panel on the primary screen, and
 * shows or closes it on request. Window hooks are optional: showWindow() skips them when there are
 * none.
 */
#include "UI/Palette/FloatingPanelController.h"

#include "State/AppState.h"
#include "System/linux/LinuxSystem.h"
#include "UI/Palette/PromptPalettePanel.h"
#include "UI/Palette/PromptPaletteView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

FloatingPanelController::FloatingPanelController()
    : FloatingPanelController(AppState::shared(), LinuxSystem::shared().panelHooks) {}

FloatingPanelController::FloatingPanelController(AppState& appState, std::shared_ptr<PanelWindowHooks> hooks)
    : m_hooks(std::move(hooks)), m_panel(std::make_unique<PromptPalettePanel>()) {
    auto* view = new PromptPaletteView(appState, m_panel.get());
    m_panel->setContentView(view);
    // The palette's Close and Browse Library dismiss the palette: its own window goes with it.
    QPointer<PromptPalettePanel> panel(m_panel.get());
    // The guarded pointer makes a late call do nothing once the panel is destroyed.
    view->onDismissed = [panel] { if (panel) panel->close(); };
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), m_panel->size());
        frame.moveCenter(screen->availableGeometry().center());
        m_panel->move(frame.topLeft());
    }
}

// Defined here, where the panel's type is complete, as the unique_ptr needs that to delete it.
FloatingPanelController::~FloatingPanelController() = default;

PromptPaletteView* FloatingPanelController::contentView() const { return m_panel->contentView(); }

void FloatingPanelController::showWindow() {
    // Creates the native window early; before the first show windowHandle() would otherwise be
    // null and prepareForShowing() skipped.
    m_panel->winId();
    if (m_hooks && m_panel->windowHandle()) m_hooks->prepareForShowing(*m_panel->windowHandle());
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    if (m_hooks && m_panel->windowHandle()) m_hooks->activate(*m_panel->windowHandle());
}

void FloatingPanelController::close() { m_panel->close(); }
