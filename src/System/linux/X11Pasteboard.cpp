#include "System/linux/X11Pasteboard.h"

#include "System/linux/X11Display.h"

#include <QGuiApplication>
#include <QMimeData>

namespace {
const char* selectionName(Pasteboard::Selection selection) {
    return selection == Pasteboard::Selection::clipboard ? "CLIPBOARD" : "PRIMARY";
}
int index(Pasteboard::Selection selection) { return selection == Pasteboard::Selection::clipboard ? 0 : 1; }

PasteboardContents copyOf(const QMimeData* data) {
    PasteboardContents contents;
    if (!data) return contents;
    for (const QString& format : data->formats()) contents.formats.append({format, data->data(format)});
    return contents;
}
} // namespace

X11Pasteboard::X11Pasteboard() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_reader = std::make_unique<X11SelectionReader>();
        if (!m_reader->isConnected()) m_reader.reset();
    }
}

QClipboard::Mode X11Pasteboard::mode(Selection selection) {
    return selection == Selection::clipboard ? QClipboard::Clipboard : QClipboard::Selection;
}

bool X11Pasteboard::ownedHere(Selection selection) {
    xcb_connection_t* qt = X11Display::qtConnection();
    if (!m_reader || !qt) return false;
    const xcb_window_t owner = m_reader->owner(selectionName(selection));
    const xcb_setup_t* setup = xcb_get_setup(qt);
    return owner != 0 && (owner & ~setup->resource_id_mask) == setup->resource_id_base;
}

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
    std::optional<QByteArray> text = utf8 ? utf8 : plain;
    if (!text && latin1) text = QString::fromLatin1(*latin1).toUtf8();
    if (text) contents.formats.insert(textPosition, {QStringLiteral("text/plain"), *text});
    return contents;
}

QCoro::Task<PasteboardContents> X11Pasteboard::snapshot(Selection selection) {
    if (m_reader) {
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
    m_written[i] = nullptr;
    m_served[i] = nullptr;
    if (contents.isEmpty()) {
        clipboard->clear(mode(selection));
        return;
    }
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : contents.formats) data->setData(format, bytes);
    clipboard->setMimeData(data, mode(selection));
    m_served[i] = data;
}

bool X11Pasteboard::writeText(Selection selection, const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (selection == Selection::primary && !clipboard->supportsSelection()) return false;
    auto* data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data, mode(selection));
    const int i = index(selection);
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
    const QMimeData* written = m_written[index(selection)];
    if (!written || written->text() != text) return false;
    // Asked of the server itself: a copy made a moment ago counts even if its notice has not
    // reached Qt yet.
    if (m_reader) return ownedHere(selection);
    return QGuiApplication::clipboard()->mimeData(mode(selection)) == written;
}
