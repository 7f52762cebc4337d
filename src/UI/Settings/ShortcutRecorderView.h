#pragma once

#include "Models/KeyboardShortcut.h"
#include "UI/Common/ViewObserver.h"
#include "UI/Settings/ShortcutCaptureMonitor.h"

#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class ThemedLabel;

// The Shortcut card's control: the current shortcut, "Record Shortcut" (which reads "Press
// Shortcut..." while it records) and "Reset". It stores and registers nothing: each recorded
// shortcut, and the default on Reset, goes to onChange; it shows whatever shortcut its owner
// sets. No key cancels a recording (Escape is swallowed like any key without a modifier); the
// record button stops it, and so does the view hiding. While it listens it holds the keyboard,
// so a combination another application grabs still reaches it.
class ShortcutRecorderView final : public QWidget {
    Q_OBJECT
public:
    ShortcutRecorderView(KeyboardShortcut shortcut, std::function<void(const KeyboardShortcut&)> onChange,
                         ShortcutCaptureMonitor::KeyTranslation translate, QWidget* parent = nullptr);
    ~ShortcutRecorderView() override;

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
    // Ended (and the keyboard let go) while this view still stands.
    std::unique_ptr<ShortcutCaptureMonitor> m_monitor;
    ThemedLabel* m_label = nullptr;
    QPushButton* m_record = nullptr;
    QPushButton* m_reset = nullptr;
    ViewObserver m_observer;
};
