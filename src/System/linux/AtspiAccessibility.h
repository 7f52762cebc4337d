#pragma once

#include "System/Accessibility.h"

#include <QHash>

typedef struct _AtspiAccessible AtspiAccessible;
typedef struct _AtspiEventListener AtspiEventListener;
typedef struct _AtspiEvent AtspiEvent;

class AtspiElement;

// The desktop's accessibility tree over AT-SPI 2. Follows the keyboard focus through the
// "object:state-changed:focused" events (delivered by the GLib main loop that Qt's event loop
// runs) and checks at capture that the element still has it.
class AtspiAccessibility final : public Accessibility {
public:
    AtspiAccessibility();
    ~AtspiAccessibility() override;
    AtspiAccessibility(const AtspiAccessibility&) = delete;
    AtspiAccessibility& operator=(const AtspiAccessibility&) = delete;

    // Whether the accessibility bus could be reached.
    bool isConnected() const { return m_connected; }

    std::shared_ptr<AccessibleElement> focusedElement() override;
    std::shared_ptr<AccessibleElement> focusedElement(qint32 processIdentifier) override;
    std::shared_ptr<AccessibleElement> applicationElement(qint32 processIdentifier) override;

private:
    static void onFocusEvent(AtspiEvent* event, void* self);
    void remember(AtspiAccessible* accessible);
    void forget(AtspiAccessible* accessible);
    // Focused now, or it lost the focus a moment ago and nothing else took it since.
    bool stillFocused(AtspiElement& element, AtspiAccessible* accessible) const;
    std::shared_ptr<AtspiElement> searchFocus(qint32 processIdentifier, bool throughHidden);

    bool m_connected = false;
    AtspiEventListener* m_listener = nullptr;
    AtspiAccessible* m_lastFocused = nullptr;
    QHash<qint32, AtspiAccessible*> m_lastFocusedByProcess;
    // When a remembered element said it lost the focus (on the monotonic clock).
    QHash<AtspiAccessible*, qint64> m_focusLostAt;
};
