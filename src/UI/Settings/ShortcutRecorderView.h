#pragma once

#include "Models/KeyboardShortcut.h"
#include "UI/Common/ViewObserver.h"
#include "UI/Settings/ShortcutCaptureMonitor.h"

#include <QWidget>

#include <functional>

class QPushButton;
class ThemedLabel;

// The Shortcut card's control: the current shortcut, "Record Shortcut" (which reads "Press
// Shortcut..." while it records) and "Reset". It stores and registers nothing: each recorded
// shortcut, and the default on Reset, goes to onChange; it shows whatever shortcut its owner
// sets. No key cancels a recording (Escape is swallowed like any key without a modifier); the
// record button stops it, and so does the view hiding.
class ShortcutRecorderView final : public QWidget {
    Q_OBJECT
public:
    ShortcutRecorderView(KeyboardShortcut shortcut, std::function<void(const KeyboardShortcut&)> onChange,
                         ShortcutCaptureMonitor::KeyTranslation translate, QWidget* parent = nullptr);

    void setShortcut(const KeyboardShortcut& shortcut);
    KeyboardShortcut shortcut() const { return m_shortcut; }

    ShortcutCaptureMonitor& captureMonitor() const { return *m_monitor; }
    QPushButton* recordButton() const { return m_record; }
    QPushButton* resetButton() const { return m_reset; }
    ThemedLabel* shortcutLabel() const { return m_label; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void toggleRecording();

    KeyboardShortcut m_shortcut;
    std::function<void(const KeyboardShortcut&)> m_onChange;
    ShortcutCaptureMonitor* m_monitor = nullptr;
    ThemedLabel* m_label = nullptr;
    QPushButton* m_record = nullptr;
    QPushButton* m_reset = nullptr;
    ViewObserver m_observer;
};
