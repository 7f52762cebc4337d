/*
 * Answers which element has the keyboard focus, first from remembered focus events and then, for a
 * lookup by process, from a bounded walk of the accessibility tree. onFocusEvent passes gains to
 * remember and losses to forget; both focusedElement calls check the remembered element with
 * stillFocused before handing it out. The remembered pointers own references, while the loss times
 * are keyed by bare pointers that rely on those references.
 */
#include "System/linux/AtspiAccessibility.h"

#include "System/linux/AtspiElement.h"
#include "System/linux/AtspiLimits.h"

#include <atspi/atspi.h>

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>

#include <unistd.h>

namespace {
void unref(AtspiAccessible* accessible) {
    if (accessible) g_object_unref(accessible);
}
} // namespace

AtspiAccessibility::AtspiAccessibility() {
    const int status = atspi_init();
    // atspi_init returns 0 on success and 1 when the library was already initialised, so both
    // count as connected.
    m_connected = status == 0 || status == 1;
    if (!m_connected) return;
    atspi_set_timeout(int(AtspiLimits::callTimeout.count()), int(AtspiLimits::callTimeout.count()));
    m_listener = atspi_event_listener_new(&AtspiAccessibility::onFocusEvent, this, nullptr);
    // A failed registration is not fatal: m_connected stays true, and with no element remembered
    // the lookup by process goes straight to searchFocus.
    GError* error = nullptr;
    atspi_event_listener_register(m_listener, "object:state-changed:focused", &error);
    if (error) g_clear_error(&error);
}

AtspiAccessibility::~AtspiAccessibility() {
    // The listener is null when the constructor returned early. It is deregistered under the same
    // event name it was registered with, while its reference is still held.
    if (m_listener) {
        atspi_event_listener_deregister(m_listener, "object:state-changed:focused", nullptr);
        g_object_unref(m_listener);
    }
    unref(m_lastFocused);
    for (AtspiAccessible* accessible : std::as_const(m_lastFocusedByProcess)) unref(accessible);
}

namespace {
qint64 monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

void AtspiAccessibility::onFocusEvent(AtspiEvent* event, void* self) {
    auto* accessibility = static_cast<AtspiAccessibility*>(self);
    if (event->source) {
        if (event->detail1 == 1) accessibility->remember(event->source);
        else accessibility->forget(event->source);
    }
    // The callback owns the event and has to free it. An element kept by remember survives this
    // because it holds references of its own.
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

void AtspiAccessibility::forget(AtspiAccessible* accessible) {
    // Only the elements still remembered: their pointers stay valid while they are.
    if (accessible == m_lastFocused || std::find(m_lastFocusedByProcess.cbegin(), m_lastFocusedByProcess.cend(), accessible) !=
                                           m_lastFocusedByProcess.cend())
        m_focusLostAt.insert(accessible, monotonicMs());
}

bool AtspiAccessibility::stillFocused(AtspiElement& element, AtspiAccessible* accessible) const {
    if (element.isFocused()) return true;
    // A recent loss is tolerated for focusLostToAGrab, but only while the application still
    // answers a role request; an element that is gone or hangs does not count as focused.
    const auto lost = m_focusLostAt.constFind(accessible);
    if (lost == m_focusLostAt.constEnd() || monotonicMs() - *lost > AtspiLimits::focusLostToAGrab.count()) return false;
    return !element.isAbandoned() && element.role().has_value();
}

void AtspiAccessibility::remember(AtspiAccessible* accessible) {
    GError* error = nullptr;
    const guint pid = atspi_accessible_get_process_id(accessible, &error);
    if (error) {
        g_clear_error(&error);
        return;
    }
    // Focus moving into this very process is ignored, so the element remembered before it and its
    // recorded loss stay available for the next lookup.
    if (pid == 0 || pid == static_cast<guint>(getpid())) return;
    // The overall slot and the per-process slot each hold a reference. Taking the new one before
    // releasing the old keeps the element alive when the slot already held this same pointer.
    g_object_ref(accessible);
    unref(m_lastFocused);
    m_lastFocused = accessible;
    g_object_ref(accessible);
    AtspiAccessible* previous = m_lastFocusedByProcess.value(static_cast<qint32>(pid), nullptr);
    m_lastFocusedByProcess.insert(static_cast<qint32>(pid), accessible);
    unref(previous);
    // A focus gained anywhere ends every recent loss.
    m_focusLostAt.clear();
}

std::shared_ptr<AccessibleElement> AtspiAccessibility::focusedElement() {
    if (!m_lastFocused) return nullptr;
    auto element = std::make_shared<AtspiElement>(m_lastFocused);
    return stillFocused(*element, m_lastFocused) ? element : nullptr;
}

std::shared_ptr<AccessibleElement> AtspiAccessibility::focusedElement(qint32 processIdentifier) {
    if (!m_connected || processIdentifier <= 0 || processIdentifier == static_cast<qint32>(getpid())) return nullptr;
    if (AtspiAccessible* known = m_lastFocusedByProcess.value(processIdentifier, nullptr)) {
        auto element = std::make_shared<AtspiElement>(known);
        if (stillFocused(*element, known)) return element;
        // An application that does not answer is not searched either.
        if (element->isAbandoned()) return nullptr;
    }
    // A toolkit that sends no focus events may also mark only its windows "showing".
    return searchFocus(processIdentifier, !m_lastFocusedByProcess.contains(processIdentifier));
}

std::shared_ptr<AccessibleElement> AtspiAccessibility::applicationElement(qint32 processIdentifier) {
    return AtspiElement::application(processIdentifier);
}

std::shared_ptr<AtspiElement> AtspiAccessibility::searchFocus(qint32 processIdentifier, bool throughHidden) {
    QElapsedTimer timer;
    timer.start();
    AtspiAccessible* desktop = atspi_get_desktop(0);
    if (!desktop) return nullptr;
    AtspiAccessible* application = nullptr;
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(desktop, &error);
    if (error) g_clear_error(&error);
    // The loop stops at the first child with the wanted process id and keeps its reference, which
    // then passes to the stack; the other children are released at once.
    for (gint i = 0; i < count && !application; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(desktop, i, &error);
        if (error) g_clear_error(&error);
        if (!child) continue;
        const guint pid = atspi_accessible_get_process_id(child, &error);
        if (error) g_clear_error(&error);
        if (static_cast<qint32>(pid) == processIdentifier)
            application = child;
        else
            unref(child);
    }
    unref(desktop);
    if (!application) return nullptr;

    // Depth-first through the showing elements (all of them when `throughHidden`), active
    // windows first.
    std::shared_ptr<AtspiElement> found;
    QList<AtspiAccessible*> stack{application};
    int visited = 0;
    bool gaveUp = false;
    while (!stack.isEmpty()) {
        AtspiAccessible* node = stack.takeLast();
        // After a find or a limit the loop runs on only to release the nodes still on the stack,
        // since each of them holds a reference.
        if (found || gaveUp || ++visited > AtspiLimits::searchNodeLimit ||
            timer.elapsed() > AtspiLimits::searchTimeLimit.count()) {
            unref(node);
            continue;
        }
        QElapsedTimer call;
        call.start();
        AtspiStateSet* set = atspi_accessible_get_state_set(node);
        // The state call has no error argument, so the elapsed time is the only sign that the
        // application does not answer.
        if (AtspiLimits::timedOut(call.elapsed())) gaveUp = true;
        const bool isApplication = node == application;
        const bool focused = set && atspi_state_set_contains(set, ATSPI_STATE_FOCUSED);
        const bool descend = isApplication || throughHidden || (set && atspi_state_set_contains(set, ATSPI_STATE_SHOWING));
        const bool active = set && atspi_state_set_contains(set, ATSPI_STATE_ACTIVE);
        // Elements that manage their descendants, such as large tables, can offer a huge number of
        // transient children, so the walk does not enter them.
        const bool manages = set && atspi_state_set_contains(set, ATSPI_STATE_MANAGES_DESCENDANTS);
        if (set) g_object_unref(set);
        if (focused && !isApplication) {
            found = std::make_shared<AtspiElement>(node);
        } else if (descend && !manages && !gaveUp) {
            const gint children = atspi_accessible_get_child_count(node, &error);
            if (error) g_clear_error(&error);
            QList<AtspiAccessible*> inactive;
            // Children are pushed last to first because takeLast pops from the end: three children
            // go in as 2, 1, 0 and come out as 0, 1, 2.
            for (gint i = children - 1; i >= 0 && !gaveUp; --i) {
                call.restart();
                AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, &error);
                if (error) {
                    if (AtspiLimits::timedOut(call.elapsed())) gaveUp = true;
                    g_clear_error(&error);
                }
                if (!child) continue;
                // Only direct children of the application are sorted by activity. Those without
                // the active state go to a separate list that ends up at the bottom of the stack.
                if (isApplication && !active) {
                    AtspiStateSet* childSet = atspi_accessible_get_state_set(child);
                    const bool childActive = childSet && atspi_state_set_contains(childSet, ATSPI_STATE_ACTIVE);
                    if (childSet) g_object_unref(childSet);
                    if (!childActive) {
                        inactive.prepend(child);
                        continue;
                    }
                }
                stack.append(child);
            }
            // Inactive windows are searched after the active one.
            stack = inactive + stack;
        }
        unref(node);
    }
    return found;
}
