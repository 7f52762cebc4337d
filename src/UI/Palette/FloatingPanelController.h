#pragma once

#include "System/PanelWindowHooks.h"

#include <QObject>

#include <memory>

class AppState;
class PromptPalettePanel;
class PromptPaletteView;

// Puts the stand-alone palette into a floating window of its own: builds the palette view for the
// state and the hidden window that hosts it, centred on the screen. Nothing in the running
// application makes one (the tray's picker serves the same purpose); it exists so the palette can
// be shown as a window.
class FloatingPanelController final : public QObject {
    Q_OBJECT
public:
    // Over the process's state and window hooks.
    FloatingPanelController();
    FloatingPanelController(AppState& appState, std::shared_ptr<PanelWindowHooks> hooks);
    ~FloatingPanelController() override;

    PromptPalettePanel* window() const { return m_panel.get(); }
    PromptPaletteView* contentView() const;

    // The window controller's standard showing: above the other windows on every desktop, raised,
    // with the keyboard.
    void showWindow();
    void close();

private:
    std::shared_ptr<PanelWindowHooks> m_hooks;
    std::unique_ptr<PromptPalettePanel> m_panel;
};
