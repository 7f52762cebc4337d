#pragma once

#include <QPoint>
#include <QWidget>

class PromptPaletteView;
class SymbolButton;

// The palette's own floating window: 980 by 620, fixed, above the other windows, on every
// desktop (the window hooks set that before each showing), without a title bar; its one window
// button, Close, sits in the top-left corner over the view, and a drag anywhere on its background
// moves it. It takes the keyboard like any window.
class PromptPalettePanel final : public QWidget {
    Q_OBJECT
public:
    PromptPalettePanel();

    // Hosts `view` for the panel's life.
    void setContentView(PromptPaletteView* view);
    PromptPaletteView* contentView() const { return m_view; }
    SymbolButton* closeButton() const { return m_closeButton; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PromptPaletteView* m_view = nullptr;
    SymbolButton* m_closeButton = nullptr;
    // A drag the window manager would not take over: moved by hand from here.
    bool m_dragging = false;
    QPoint m_dragOffset;
};
