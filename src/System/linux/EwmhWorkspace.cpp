/*
 * Finds, describes and activates applications by reading the window properties that EWMH defines.
 * Lookups run from a window to its process id and class, or from a process id through the client
 * list to a window, and both end in `applicationFor`. Nothing is cached, so each answer reflects
 * the server at that moment, and two reads in a row may disagree. Activation is a request that is
 * then polled for, since the window manager decides whether to grant it.
 */
#include "System/linux/EwmhWorkspace.h"

#include "System/linux/EwmhRunningApplication.h"
#include "System/linux/X11Display.h"

#include <QElapsedTimer>

#include <cstdlib>
#include <cstring>

namespace {
// Reads a window property; empty when absent.
QByteArray property(quint32 window, xcb_atom_t name, xcb_atom_t type, uint32_t maxWords = 4096) {
    xcb_connection_t* c = X11Display::qtConnection();
    // A zero window or atom ends here, so callers can pass on a failed lookup without checking it.
    if (!c || !window || !name) return {};
    // The limit counts 32-bit units: the default of 4096 reads up to 16384 bytes, and anything
    // beyond is cut off.
    auto cookie = xcb_get_property(c, 0, window, name, type, 0, maxWords);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    if (!reply) return {};
    QByteArray data;
    // XCB_NONE marks a property the window does not have. One of another type than asked for comes
    // back with no value bytes, so that gives empty data too.
    if (reply->type != XCB_NONE) {
        const int length = xcb_get_property_value_length(reply);
        data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
    }
    std::free(reply);
    return data;
}

QList<quint32> words(const QByteArray& data) {
    QList<quint32> result;
    // A trailing piece shorter than four bytes is ignored: 10 bytes give two words.
    for (qsizetype i = 0; i + 4 <= data.size(); i += 4) {
        quint32 word;
        // Copied instead of cast, as the byte buffer carries no promise of alignment for a 32-bit
        // read.
        std::memcpy(&word, data.constData() + i, 4);
        result.append(word);
    }
    return result;
}
} // namespace

EwmhWorkspace::EwmhWorkspace(std::shared_ptr<Sleeper> sleeper, std::shared_ptr<DesktopApplications> applications)
    : m_sleeper(std::move(sleeper)),
      m_applications(applications ? std::move(applications) : std::make_shared<DesktopApplications>()) {}

quint32 EwmhWorkspace::activeWindow() {
    const auto active = words(property(X11Display::rootWindow(), X11Display::atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1));
    return active.isEmpty() ? 0 : active.first();
}

std::optional<qint32> EwmhWorkspace::windowPid(quint32 window) {
    const auto pid = words(property(window, X11Display::atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 1));
    // Zero counts as no process id, so it can never match a lookup.
    if (pid.isEmpty() || pid.first() == 0) return std::nullopt;
    return static_cast<qint32>(pid.first());
}

WindowClass EwmhWorkspace::windowClass(quint32 window) {
    // The value is two strings, each ended by a zero byte: "a\0B\0" splits into "a", "B" and an
    // empty rest, giving instance a and class B. An absent property leaves both names empty.
    const QList<QByteArray> parts = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    WindowClass result;
    if (!parts.isEmpty()) result.instanceName = QString::fromLatin1(parts.value(0));
    if (parts.size() > 1) result.className = QString::fromLatin1(parts.value(1));
    return result;
}

QList<quint32> EwmhWorkspace::clientWindows() {
    const xcb_window_t root = X11Display::rootWindow();
    QList<quint32> stacking = words(property(root, X11Display::atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW));
    // The stacking list is preferred because its order tells which window is on top; the plain
    // list promises no such order.
    if (stacking.isEmpty()) stacking = words(property(root, X11Display::atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW));
    return stacking; // bottom to top
}

std::shared_ptr<RunningApplication> EwmhWorkspace::applicationFor(quint32 window, qint32 pid) {
    const WindowClass names = windowClass(window);
    return std::make_shared<EwmhRunningApplication>(
        pid, window, names.className.isEmpty() ? std::nullopt : std::optional<QString>(names.className),
        m_applications->applicationName(names));
}

std::shared_ptr<RunningApplication> EwmhWorkspace::frontmostApplication() {
    const quint32 window = activeWindow();
    const auto pid = window ? windowPid(window) : std::nullopt;
    return pid ? applicationFor(window, *pid) : nullptr;
}

std::shared_ptr<RunningApplication> EwmhWorkspace::runningApplication(qint32 processIdentifier) {
    if (processIdentifier <= 0) return nullptr;
    const quint32 active = activeWindow();
    // The active window wins over stacking order when a process has several. A window without a
    // process id yields an empty optional, which equals no number.
    if (active && windowPid(active) == processIdentifier) return applicationFor(active, processIdentifier);
    const QList<quint32> windows = clientWindows();
    // Walked backwards to take the topmost match: for windows 5, 9, 12 the first one tested is 12.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        if (windowPid(*it) == processIdentifier) return applicationFor(*it, processIdentifier);
    }
    return nullptr;
}

bool EwmhWorkspace::isActive(quint32 window, bool managed) {
    // Without a window manager nobody maintains _NET_ACTIVE_WINDOW, so the input focus itself is
    // compared.
    if (managed) return activeWindow() == window;
    xcb_connection_t* c = X11Display::qtConnection();
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const bool result = focus && focus->focus == window;
    std::free(focus);
    return result;
}

QCoro::Task<bool> EwmhWorkspace::activate(std::shared_ptr<RunningApplication> application, quint32 preferredWindow,
                                          std::chrono::milliseconds confirmWithin) {
    xcb_connection_t* c = X11Display::qtConnection();
    if (!c || !application || application->isTerminated()) co_return false;
    const qint32 pid = application->processIdentifier();
    const QList<quint32> windows = clientWindows();
    quint32 window = 0;
    // The caller's window may have closed, or its id may now belong to another process, so it must
    // still be listed and carry this pid. Otherwise the topmost window of the process is taken.
    if (preferredWindow && windows.contains(preferredWindow) && windowPid(preferredWindow) == pid) window = preferredWindow;
    for (auto it = windows.crbegin(); !window && it != windows.crend(); ++it) {
        if (windowPid(*it) == pid) window = *it;
    }
    if (!window) co_return false;

    // Asked once, so every check of this activation uses the same test.
    const bool managed = X11Display::hasWindowManager();
    if (isActive(window, managed)) co_return true;
    X11Display::requestActivation(window, activeWindow());

    QElapsedTimer waited;
    waited.start();
    // With a `confirmWithin` of zero the loop never runs: the request has been sent, yet the
    // answer is false.
    while (waited.elapsed() < confirmWithin.count()) {
        // Suspends the coroutine instead of blocking the thread. Active window and focus can
        // change during each pause, hence the new query after it.
        co_await m_sleeper->sleep(std::chrono::milliseconds(2));
        if (isActive(window, managed)) co_return true;
    }
    co_return false;
}
