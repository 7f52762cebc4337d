#pragma once

#include "System/Pasteboard.h"
#include "System/linux/X11SelectionReader.h"

#include <QClipboard>
#include <QPointer>

#include <memory>

class QMimeData;

// The clipboard and the primary selection through QClipboard. Foreign contents are read over a
// connection of our own (X11SelectionReader), never through Qt's blocking read; contents are
// put back through QClipboard, which serves every format under its own name.
class X11Pasteboard final : public Pasteboard {
public:
    X11Pasteboard();

    QCoro::Task<PasteboardContents> snapshot(Selection selection) override;
    void restore(Selection selection, const PasteboardContents& contents) override;
    bool writeText(Selection selection, const QString& text) override;
    bool holdsWrittenText(Selection selection, const QString& text) override;

    // Foreign X11 targets as the formats Qt serves them under: the text targets become one
    // "text/plain" (Qt offers UTF8_STRING, STRING and TEXT from it), the others keep their names.
    static PasteboardContents fromTargets(const QList<std::pair<QByteArray, QByteArray>>& targets);

    static constexpr std::chrono::milliseconds targetsTimeout{300};
    static constexpr std::chrono::milliseconds dataTimeout{600};

private:
    static QClipboard::Mode mode(Selection selection);
    bool owns(Selection selection);

    std::unique_ptr<X11SelectionReader> m_reader;
    // What this process put on each selection last, and the X11 window that held it then.
    QPointer<const QMimeData> m_written[2];
    xcb_window_t m_writtenOwner[2] = {0, 0};
};
