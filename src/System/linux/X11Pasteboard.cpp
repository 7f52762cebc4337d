/*
 * Saves, replaces and restores the clipboard and the primary selection, and tracks who has asked
 * for what was put there. A snapshot copies our own QMimeData while the server still names us
 * owner, and otherwise turns the targets from X11SelectionReader into formats. writeText and
 * restore hand a new QMimeData to Qt, keep guarded pointers to it, and first empty the request
 * list that RequestWatch fills, so that later counts concern the latest contents. Without a
 * reader, QClipboard alone is used.
 */
#include "System/linux/X11Pasteboard.h"

#include "System/linux/X11Display.h"

#include <QAbstractNativeEventFilter>

#include <algorithm>
#include <QGuiApplication>
#include <QMimeData>

namespace {
const char* selectionName(Pasteboard::Selection selection) {
    return selection == Pasteboard::Selection::clipboard ? "CLIPBOARD" : "PRIMARY";
}
// Position of the selection in m_served, m_written and the arrays of RequestWatch, which must all
// use the same order.
int index(Pasteboard::Selection selection) { return selection == Pasteboard::Selection::clipboard ? 0 : 1; }

// Copies every format's bytes, so the result stays valid after Qt deletes the source. Null gives
// empty contents.
PasteboardContents copyOf(const QMimeData* data) {
    PasteboardContents contents;
    if (!data) return contents;
    for (const QString& format : data->formats()) contents.formats.append({format, data->data(format)});
    return contents;
}
} // namespace

// Notes the requestor of every data request for a selection this process owns. Qt answers the
// request right after the filter returns, within the same turn of the event loop, so a request
// noted here has been answered by the time any task looks.
class X11Pasteboard::RequestWatch final : public QAbstractNativeEventFilter {
public:
    RequestWatch() {
        m_selections[0] = X11Display::atom("CLIPBOARD");
        m_selections[1] = XCB_ATOM_PRIMARY;
        // Asking for the list of formats or the timestamp does not fetch the contents, so such
        // requests are not counted.
        m_skipped = {X11Display::atom("TARGETS"), X11Display::atom("TIMESTAMP")};
        // Inverting the id mask leaves the bits that identify the client. With no connection the
        // mask stays 0 and sameClient answers false.
        if (xcb_connection_t* c = X11Display::qtConnection()) m_clientMask = ~xcb_get_setup(c)->resource_id_mask;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~RequestWatch() override {
        // The application object may already be gone at shutdown.
        if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    RequestWatch(const RequestWatch&) = delete;
    RequestWatch& operator=(const RequestWatch&) = delete;

    // Observes and returns false on every path, so Qt still receives the request and answers it.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client with SendEvent; it is masked off to
        // compare the type alone.
        if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST) return false;
        const auto* request = static_cast<const xcb_selection_request_event_t*>(message);
        if (m_skipped.contains(request->target)) return false;
        for (int i = 0; i < 2; ++i) {
            if (request->selection == m_selections[i]) m_requestors[i].append(request->requestor);
        }
        return false;
    }
    void forget(int selection) { m_requestors[selection].clear(); }
    int requestsByClientOf(int selection, quint32 window) const {
        return int(std::count_if(m_requestors[selection].cbegin(), m_requestors[selection].cend(),
                                 [&](quint32 requestor) { return sameClient(requestor, window); }));
    }
    // Windows of one X client share the bits outside the server's resource id mask.
    bool sameClient(quint32 a, quint32 b) const { return a && b && m_clientMask && (a & m_clientMask) == (b & m_clientMask); }

private:
    xcb_atom_t m_selections[2] = {XCB_NONE, XCB_NONE};
    QList<xcb_atom_t> m_skipped;
    quint32 m_clientMask = 0;
    QList<quint32> m_requestors[2];
};

X11Pasteboard::X11Pasteboard() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_reader = std::make_unique<X11SelectionReader>();
        // A reader that could not connect is dropped, so a non-null m_reader elsewhere means a
        // usable connection.
        if (!m_reader->isConnected()) m_reader.reset();
        m_requests = std::make_unique<RequestWatch>();
    }
}

X11Pasteboard::~X11Pasteboard() = default;

QClipboard::Mode X11Pasteboard::mode(Selection selection) {
    return selection == Selection::clipboard ? QClipboard::Clipboard : QClipboard::Selection;
}

bool X11Pasteboard::ownedHere(Selection selection) {
    xcb_connection_t* qt = X11Display::qtConnection();
    if (!m_reader || !qt) return false;
    const xcb_window_t owner = m_reader->owner(selectionName(selection));
    const xcb_setup_t* setup = xcb_get_setup(qt);
    // Ids handed out to Qt's connection share its resource base; comparing the remaining bits
    // recognises any window of that connection, including the hidden one Qt uses for selections.
    return owner != 0 && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

// Merges the text targets into one entry at the place of the first of them. For image/png,
// UTF8_STRING, text/html the position is 1 and the result is image/png, text/plain, text/html.
// TEXT can set the position, but its bytes are not used.
PasteboardContents X11Pasteboard::fromTargets(const QList<std::pair<QByteArray, QByteArray>>& targets) {
    PasteboardContents contents;
    std::optional<QByteArray> utf8, plain, latin1;
    qsizetype textPosition = -1;
    for (const auto& [name, data] : targets) {
        const bool isText = name == "UTF8_STRING" || name == "text/plain" || name == "STRING" || name == "TEXT";
        if (isText) {
            if (textPosition < 0) textPosition = contents.formats.size();
            if (name == "UTF8_STRING") utf8 = data;
            else if (name == "text/plain") plain = data;
            else if (name == "STRING") latin1 = data;
            continue;
        }
        contents.formats.append({QString::fromLatin1(name), data});
    }
    // UTF8_STRING wins because its encoding is fixed by its name; text/plain comes next and STRING
    // last.
    std::optional<QByteArray> text = utf8 ? utf8 : plain;
    // STRING is Latin-1, while the stored text is UTF-8: the single byte E9 becomes C3 A9.
    if (!text && latin1) text = QString::fromLatin1(*latin1).toUtf8();
    if (text) contents.formats.insert(textPosition, {QStringLiteral("text/plain"), *text});
    return contents;
}

QCoro::Task<PasteboardContents> X11Pasteboard::snapshot(Selection selection) {
    if (m_reader) {
        // Our own data are copied directly, without a conversion through the server. Both tests
        // are needed: the pointer shows that the object still exists, the server that nobody has
        // taken the selection since.
        if (const QMimeData* served = m_served[index(selection)]; served && ownedHere(selection))
            co_return copyOf(served);
        const auto targets = co_await m_reader->read(selectionName(selection), targetsTimeout, dataTimeout);
        co_return fromTargets(targets);
    }
    // Off X11, Qt's clipboard is the platform's own and answers at once.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (selection == Selection::primary && !clipboard->supportsSelection()) co_return PasteboardContents{};
    co_return copyOf(clipboard->mimeData(mode(selection)));
}

void X11Pasteboard::restore(Selection selection, const PasteboardContents& contents) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const int i = index(selection);
    // Cleared first, so restored contents do not pass for text written by writeText, and an early
    // return leaves no old pointer behind.
    m_written[i] = nullptr;
    m_served[i] = nullptr;
    if (m_requests) m_requests->forget(i);
    if (contents.isEmpty()) {
        clipboard->clear(mode(selection));
        return;
    }
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : contents.formats) data->setData(format, bytes);
    // Qt takes ownership of the object here; m_served only watches it and becomes null when Qt
    // deletes it.
    clipboard->setMimeData(data, mode(selection));
    m_served[i] = data;
}

// Returns whether the text is in place afterwards. On X11 that means the server names us as owner;
// without a reader it means the same text reads back.
bool X11Pasteboard::writeText(Selection selection, const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (selection == Selection::primary && !clipboard->supportsSelection()) return false;
    const int i = index(selection);
    // Requests for the previous contents must not count towards the new text.
    if (m_requests) m_requests->forget(i);
    auto* data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data, mode(selection));
    m_served[i] = data;
    if (m_reader) {
        // Another client may have taken the selection at once; never read it back through Qt.
        m_written[i] = ownedHere(selection) ? data : nullptr;
        return m_written[i] != nullptr;
    }
    // Off X11 the platform may not report ownership; the text reading back is what counts.
    m_written[i] = clipboard->mimeData(mode(selection));
    return clipboard->text(mode(selection)) == text;
}

bool X11Pasteboard::holdsWrittenText(Selection selection, const QString& text) {
    // Null after a restore, after a write that lost the selection, or once Qt has deleted the
    // object; each means the text is not held.
    const QMimeData* written = m_written[index(selection)];
    if (!written || written->text() != text) return false;
    // Asked of the server itself: a copy made a moment ago counts even if its notice has not
    // reached Qt yet.
    if (m_reader) return ownedHere(selection);
    return QGuiApplication::clipboard()->mimeData(mode(selection)) == written;
}

int X11Pasteboard::requestsFrom(Selection selection, quint32 window) {
    // Counted also after the selection was lost: what was asked before the loss was our text.
    return m_requests ? m_requests->requestsByClientOf(index(selection), window) : 0;
}

// A selection without an owner gives window 0, which sameClient rejects, so the answer is then
// false.
bool X11Pasteboard::isOwnedByApplicationOf(Selection selection, quint32 window) {
    return m_reader && m_requests && m_requests->sameClient(m_reader->owner(selectionName(selection)), window);
}
