/*
 * Records one shortcut from the application's key events. begin() installs a filter on the
 * application object, eventFilter() runs each key press through the translation and capture(), and
 * the first result goes to the callback, after which stop() undoes what begin() set up. Recording
 * and listening are separate: updateListening() derives the second from the first and the
 * application's state, and signals only changes.
 */
#include "UI/Settings/ShortcutCaptureMonitor.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>

namespace {
// The monitor now recording, if there is one; it turns null by itself when that monitor is
// destroyed.
QPointer<ShortcutCaptureMonitor>& activeMonitor() {
    static QPointer<ShortcutCaptureMonitor> monitor;
    return monitor;
}
} // namespace

ShortcutCaptureMonitor::ShortcutCaptureMonitor(KeyTranslation translate, QObject* parent)
    : ObservableObject(parent), m_translate(std::move(translate)) {}

ShortcutCaptureMonitor::~ShortcutCaptureMonitor() { stop(); }

std::optional<KeyboardShortcut> ShortcutCaptureMonitor::capture(std::optional<quint32> keyCode,
                                                                Qt::KeyboardModifiers modifiers) {
    if (!keyCode || std::find(modifierKeyCodes.begin(), modifierKeyCodes.end(), *keyCode) != modifierKeyCodes.end())
        return std::nullopt;
    quint64 flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= KeyboardShortcut::shiftFlag;
    if (modifiers & Qt::ControlModifier) flags |= KeyboardShortcut::controlFlag;
    if (modifiers & Qt::AltModifier) flags |= KeyboardShortcut::optionFlag;
    if (modifiers & Qt::MetaModifier) flags |= KeyboardShortcut::commandFlag;  // Super
    // Shift counts only beside another modifier: Control with Shift gives both flags, while Shift
    // alone gives no shortcut.
    if (!(flags & (KeyboardShortcut::controlFlag | KeyboardShortcut::optionFlag | KeyboardShortcut::commandFlag)))
        return std::nullopt;
    return KeyboardShortcut{*keyCode, flags};
}

void ShortcutCaptureMonitor::begin(std::function<void(const KeyboardShortcut&)> onCapture) {
    stop();
    if (activeMonitor() && activeMonitor() != this) activeMonitor()->stop();
    activeMonitor() = this;
    isRecording = true;
    m_onCapture = std::move(onCapture);
    if (auto* app = qGuiApp) {
        app->installEventFilter(this);
        m_installed = true;
        m_applicationState = connect(app, &QGuiApplication::applicationStateChanged, this, [this] { updateListening(); });
    }
    updateListening();
}

// May be called while idle, as begin() and the destructor can do. The filter flag and isRecording
// are cleared before updateListening(), so a monitor that was listening announces false.
void ShortcutCaptureMonitor::stop() {
    if (m_installed) {
        if (auto* app = qGuiApp) app->removeEventFilter(this);
        m_installed = false;
    }
    disconnect(m_applicationState);
    m_onCapture = nullptr;
    if (activeMonitor() == this) activeMonitor() = nullptr;
    if (isRecording()) isRecording = false;
    updateListening();
}

void ShortcutCaptureMonitor::updateListening() {
    // Leaving for another application ends listening but not recording; coming back resumes it.
    const bool listening = m_installed && isRecording() && qGuiApp &&
                           qGuiApp->applicationState() == Qt::ApplicationActive;
    if (listening == m_listening) return;
    m_listening = listening;
    Q_EMIT listeningChanged(listening);
}

bool ShortcutCaptureMonitor::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!m_installed || (type != QEvent::KeyPress && type != QEvent::ShortcutOverride))
        return ObservableObject::eventFilter(watched, event);
    // Taken here, before any widget or window shortcut sees it.
    event->accept();
    if (type == QEvent::ShortcutOverride) return true;
    const auto* key = static_cast<QKeyEvent*>(event);
    const std::optional<quint32> keyCode =
        m_translate ? m_translate(key->nativeScanCode(), key->nativeVirtualKey()) : std::nullopt;
    if (const auto shortcut = capture(keyCode, key->modifiers())) {
        // The callback may destroy this monitor, so self is checked before stop(). A copy is
        // called because stop(), if the callback runs it, clears m_onCapture.
        QPointer<ShortcutCaptureMonitor> self(this);
        const auto onCapture = m_onCapture;
        if (onCapture) onCapture(*shortcut);
        if (self) stop();
    }
    return true;
}
