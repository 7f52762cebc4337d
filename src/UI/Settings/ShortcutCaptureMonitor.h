#pragma once

#include "Models/KeyboardShortcut.h"
#include "Utilities/ObservableObject.h"
#include "Utilities/Published.h"

#include <QMetaObject>

#include <array>
#include <functional>
#include <optional>

class QKeyEvent;

// The shortcut recorder's ear: while it records, an application-level event filter takes every
// key press (and the shortcut-override event before it, so no window shortcut fires) before any
// other handling, and the first one that makes a shortcut is captured. One recording at a time
// in the whole application: a new one stops the last.
class ShortcutCaptureMonitor final : public ObservableObject {
    Q_OBJECT
public:
    // The macOS key code of a reported key (its native key code, 0 when unknown, and keysym).
    using KeyTranslation = std::function<std::optional<quint32>(quint32 nativeScanCode, quint32 nativeKeysym)>;

    // Modifier keys, left and right, Caps Lock and the Function key: a modifier alone is no shortcut.
    static constexpr std::array<quint32, 10> modifierKeyCodes{54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

    explicit ShortcutCaptureMonitor(KeyTranslation translate, QObject* parent = nullptr);
    ~ShortcutCaptureMonitor() override;

    Published<bool> isRecording{this, false};
    // Whether it listens: it records and the application is active (a window of ours has the
    // keyboard). Only then does the recorder hold the keyboard and the hot key let go of its
    // combination.
    bool isListening() const { return m_listening; }

    void begin(std::function<void(const KeyboardShortcut&)> onCapture);
    void stop();

    // What one key press records: none for a modifier key, a key without a macOS key code, or a
    // combination without Control, Option (Alt) or Command (Super); Shift alone would take a
    // capital letter away from every application. Only the four modifier flags are kept.
    static std::optional<KeyboardShortcut> capture(std::optional<quint32> keyCode, Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    void listeningChanged(bool listening);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateListening();

    KeyTranslation m_translate;
    std::function<void(const KeyboardShortcut&)> m_onCapture;
    QMetaObject::Connection m_applicationState;
    bool m_installed = false;
    bool m_listening = false;
};
