/*
 * Carries each press from the grabber to the latest handler through the Qt event queue.
 */
#include "Services/Local/HotkeyService.h"

#include <QPointer>

HotkeyService::HotkeyService(std::shared_ptr<HotkeyGrabber> grabber) : m_grabber(std::move(grabber)) {
    m_grabber->setPressHandler([this] {
        QMetaObject::invokeMethod(
            this,
            [self = QPointer<HotkeyService>(this)] {
                // The pointer is null once the service is destroyed, so a press still queued at
                // that point runs nothing.
                if (self && self->m_handler) self->m_handler();
            },
            Qt::QueuedConnection);
    });
}

bool HotkeyService::registerShortcut(const KeyboardShortcut& shortcut, std::function<void()> handler) {
    if (m_registered) {
        m_grabber->ungrab();
        m_registered = false;
    }
    m_handler = std::move(handler);
    m_registered = m_grabber->grab(shortcut.keyCode, shortcut.carbonModifiers());
    return m_registered;
}
