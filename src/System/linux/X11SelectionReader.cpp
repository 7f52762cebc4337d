/*
 * Fetches the contents of a selection by asking its owner to convert them into properties of a
 * small window made for this purpose. read first requests the list of targets, then all useful
 * targets together, and records each request as a Transfer in m_transfers. While waitFor polls,
 * drainEvents passes server events to handle, which matches them to those transfers and fills in
 * their data. Reads on one reader must not overlap, because each replaces the shared transfer
 * list.
 */
#include "System/linux/X11SelectionReader.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// Meta targets, side-effect targets and targets whose data are server resources, not bytes.
const QList<QByteArray> skippedTargets = {"TARGETS", "MULTIPLE", "TIMESTAMP", "SAVE_TARGETS", "DELETE",
                                         "INSERT_SELECTION", "INSERT_PROPERTY", "PIXMAP", "BITMAP",
                                         "DRAWABLE", "COLORMAP", "LENGTH"};
} // namespace

X11SelectionReader::X11SelectionReader(std::shared_ptr<Sleeper> sleeper) : m_sleeper(std::move(sleeper)) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect reports failure through an error object that still has to be released.
    // m_connection then stays null, which isConnected, owner and read check.
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return;
    }
    m_connection = c;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    m_window = xcb_generate_id(c);
    // Without property events on this window, the chunks of an incremental transfer would go
    // unnoticed.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Input-only and never mapped: the window serves as the requestor and holds the properties,
    // with nothing to draw.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, XCB_CW_EVENT_MASK, &mask);
    m_incr = atom("INCR");
    xcb_flush(c);
}

X11SelectionReader::~X11SelectionReader() {
    if (m_connection) xcb_disconnect(m_connection);
}

// Creates the atom if the server does not know it yet. This waits for a reply, needs a connection,
// and gives XCB_NONE on failure.
xcb_atom_t X11SelectionReader::atom(const QByteArray& name) {
    auto cookie = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.constData());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return result;
}

QByteArray X11SelectionReader::atomName(xcb_atom_t atom) {
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr);
    if (!reply) return {};
    QByteArray name(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

xcb_window_t X11SelectionReader::owner(const char* selection) {
    if (!m_connection) return 0;
    auto cookie = xcb_get_selection_owner(m_connection, atom(selection));
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(m_connection, cookie, nullptr);
    const xcb_window_t result = reply ? reply->owner : 0;
    std::free(reply);
    return result;
}

// Reads a property of our window and removes it in the same request. The type is returned too,
// since it tells plain data from the start of an incremental transfer.
QByteArray X11SelectionReader::takeProperty(xcb_atom_t property, xcb_atom_t* type) {
    // The 1 asks for deletion, which in an incremental transfer is the owner's signal to send the
    // next chunk. The length counts four-byte units, so 0x1fffffff allows 2147483644 bytes.
    auto cookie = xcb_get_property(m_connection, 1, m_window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(m_connection, cookie, nullptr);
    QByteArray data;
    if (reply) {
        *type = reply->type;
        const int length = xcb_get_property_value_length(reply);
        data = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
        std::free(reply);
    } else {
        *type = XCB_NONE;
    }
    return data;
}

// Handles what has arrived without waiting for more. Events are freed here, so handle must not
// keep the pointer.
void X11SelectionReader::drainEvents() {
    if (!m_connection) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        handle(event);
        std::free(event);
    }
}

// Advances the transfers. A selection notice finishes a plain transfer, fails a refused one or
// marks a large one as incremental; property changes then add chunks to the last kind.
void X11SelectionReader::handle(xcb_generic_event_t* event) {
    const uint8_t kind = event->response_type & 0x7f;
    if (kind == XCB_SELECTION_NOTIFY) {
        auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
        for (const auto& transfer : std::as_const(m_transfers)) {
            // A transfer takes one notice only, so a second one for the same target cannot
            // overwrite its data.
            if (transfer->notified || transfer->target != notify->target) continue;
            // A refusal carries no property and is matched by its target alone; an answer must
            // name the property we asked for.
            if (notify->property != XCB_NONE && notify->property != transfer->property) continue;
            transfer->notified = true;
            if (notify->property == XCB_NONE) {
                transfer->failed = transfer->done = true;
                break;
            }
            xcb_atom_t type = XCB_NONE;
            // Reading also deletes the property; if it held the INCR marker, that tells the owner
            // to begin sending.
            QByteArray data = takeProperty(transfer->property, &type);
            if (type == m_incr) {
                transfer->incremental = true; // chunks follow as property changes
            } else {
                transfer->data = std::move(data);
                transfer->done = true;
            }
            break;
        }
    } else if (kind == XCB_PROPERTY_NOTIFY) {
        auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
        // Our own deletions raise property events as well; only new values carry a chunk.
        if (notify->window != m_window || notify->state != XCB_PROPERTY_NEW_VALUE) return;
        for (const auto& transfer : std::as_const(m_transfers)) {
            // Owners store the property before sending the notice, so its first change arrives
            // while incremental is still false and is ignored here. The notice deals with that
            // value.
            if (!transfer->incremental || transfer->done || transfer->property != notify->atom) continue;
            xcb_atom_t type = XCB_NONE;
            const QByteArray chunk = takeProperty(transfer->property, &type);
            // An empty chunk is the protocol's end mark; anything else is appended in order of
            // arrival.
            if (chunk.isEmpty())
                transfer->done = true;
            else
                transfer->data += chunk;
        }
    }
}

// Polls until finished() holds or the time is up, and returns which it was. The condition is
// tested before the deadline, so events are looked at once even with a zero timeout.
QCoro::Task<bool> X11SelectionReader::waitFor(const std::function<bool()>& finished, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    // Conversion requests may still be in xcb's output buffer; unsent, they would never be
    // answered.
    xcb_flush(m_connection);
    while (true) {
        drainEvents();
        if (finished()) co_return true;
        const auto left = timeout - std::chrono::milliseconds(timer.elapsed());
        if (left <= std::chrono::milliseconds(0)) co_return false;
        // Replies read while waiting for another reply sit in xcb's queue without waking a socket
        // notifier, so the queue is looked at on a short timer.
        co_await m_sleeper->sleep(std::chrono::milliseconds(1));
    }
}

QCoro::Task<QList<std::pair<QByteArray, QByteArray>>>
X11SelectionReader::read(const char* selection, std::chrono::milliseconds targetsTimeout,
                         std::chrono::milliseconds dataTimeout) {
    QList<std::pair<QByteArray, QByteArray>> result;
    // With no owner nobody would answer, so this avoids waiting out the timeout.
    if (!m_connection || owner(selection) == 0) co_return result;
    const xcb_atom_t selectionAtom = atom(selection);

    auto targets = std::make_shared<Transfer>();
    targets->target = atom("TARGETS");
    targets->property = atom("KESTAVINE_TARGETS");
    m_transfers = {targets};
    xcb_convert_selection(m_connection, m_window, selectionAtom, targets->target, targets->property, XCB_CURRENT_TIME);
    // Named, not temporaries: g++ 12 destroys temporaries of a co_await expression twice.
    const std::function<bool()> listedDone = [targets] { return targets->done; };
    const bool listed = co_await waitFor(listedDone, targetsTimeout);
    // Both a timeout and a refusal end the read with an empty result.
    if (!listed || targets->failed) {
        m_transfers.clear();
        co_return result;
    }

    QList<xcb_atom_t> atoms;
    // The list is a run of four-byte atoms in native byte order. A partial one at the end is
    // ignored: 14 bytes give 3 atoms. Repeated atoms are kept once, so each target is requested
    // once.
    for (qsizetype i = 0; i + 4 <= targets->data.size(); i += 4) {
        xcb_atom_t a;
        std::memcpy(&a, targets->data.constData() + i, 4);
        if (a != XCB_NONE && !atoms.contains(a)) atoms.append(a);
    }
    // Ask for every target at once, each into a property of its own.
    QList<std::pair<QByteArray, std::shared_ptr<Transfer>>> pending;
    m_transfers.clear();
    for (xcb_atom_t a : std::as_const(atoms)) {
        const QByteArray name = atomName(a);
        if (name.isEmpty() || skippedTargets.contains(name)) continue;
        auto transfer = std::make_shared<Transfer>();
        transfer->target = a;
        // Numbered by accepted targets, so skipped ones leave no gap. Separate properties keep
        // answers from overwriting one another while several are under way.
        transfer->property = atom("KESTAVINE_DATA_" + QByteArray::number(pending.size()));
        xcb_convert_selection(m_connection, m_window, selectionAtom, a, transfer->property, XCB_CURRENT_TIME);
        m_transfers.append(transfer);
        pending.append({name, transfer});
    }
    // The reference is valid because pending lives in this coroutine's frame throughout the wait.
    // An empty list counts as done at once.
    const std::function<bool()> allDone = [&pending] {
        return std::all_of(pending.cbegin(), pending.cend(), [](const auto& p) { return p.second->done; });
    };
    // The result is not needed: after a timeout the finished transfers are still returned, while a
    // partly received one is not done and is left out.
    co_await waitFor(allDone, dataTimeout);
    for (const auto& [name, transfer] : std::as_const(pending)) {
        if (transfer->done && !transfer->failed) result.append({name, transfer->data});
    }
    m_transfers.clear();
    co_return result;
}
