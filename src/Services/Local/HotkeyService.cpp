#include "Services/Local/HotkeyService.h"

#include <QPointer>

HotkeyService::HotkeyService(std::shared_ptr<HotkeyGrabber> grabber) : m_grabber(std::move(grabber)) {
    m_grabber->setPressHandler([this] {
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<HotkeyService>(this)] {
                if (self && self->m_handler && !self->m_suspended) self->m_handler();
            },
            Qt::QueuedConnection);
    });
}

bool HotkeyService::grab() {
    m_held = m_shortcut && m_grabber->grab(m_shortcut->keyCode, m_shortcut->carbonModifiers());
    return m_held;
}

bool HotkeyService::registerShortcut(const KeyboardShortcut& shortcut, std::function<void()> handler) {
    if (m_held) {
        m_grabber->ungrab();
        m_held = false;
    }
    m_handler = std::move(handler);
    m_shortcut = shortcut;
    m_registered = grab();
    if (m_registered && m_suspended) {
        // Only checked: the recorder still listens.
        m_grabber->ungrab();
        m_held = false;
    }
    return m_registered;
}

void HotkeyService::suspend() {
    m_suspended = true;
    if (m_held) {
        m_grabber->ungrab();
        m_held = false;
    }
}

bool HotkeyService::resume() {
    if (!m_suspended) return m_held;
    m_suspended = false;
    // Also after a refusal: the client that held the combination may have let it go.
    m_registered = grab();
    return m_registered;
}

std::optional<quint32> HotkeyService::keyCode(quint32 nativeScanCode, quint32 nativeKeysym) const {
    return m_grabber->keyCode(nativeScanCode, nativeKeysym);
}
