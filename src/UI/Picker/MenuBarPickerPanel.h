#pragma once

#include <QWidget>

class MenuBarPickerView;

// The floating panel that hosts the picker: a frameless tool window of 520 by 640 that stays on
// top. With a compositor it is translucent, so the view's antialiased rounded frame shows its
// corners clear; without one the view paints opaque and the window is cut to the rounded shape
// by a mask.
class MenuBarPickerPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 520;
    static constexpr int height = 640;

    explicit MenuBarPickerPanel(bool compositing);

    // Hosts `view` for the panel's life.
    void setContentView(MenuBarPickerView* view);
    MenuBarPickerView* contentView() const { return m_view; }

    bool isCompositing() const { return m_compositing; }
    // Switches between the translucent and the masked form; only while hidden (the window is
    // created anew with the other visual).
    void setCompositing(bool compositing);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyForm();

    bool m_compositing;
    MenuBarPickerView* m_view = nullptr;
};
