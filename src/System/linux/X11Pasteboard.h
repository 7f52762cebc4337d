#pragma once

#include "System/Pasteboard.h"
#include "System/linux/X11SelectionReader.h"

#include <QClipboard>
#include <QPointer>

#include <QList>

#include <memory>

class QMimeData;

// The clipboard and the primary selection through QClipboard. Foreign contents are read over a
// connection of our own (X11SelectionReader), never through Qt's blocking read; contents are
// put back through QClipboard, which serves every format under its own name. Who owns a
// selection is asked of the X server: Qt hears of a new owner only when its event loop reaches
// the notice, and until then it would read the new owner's data, waiting seconds on one that
// never answers.
class X11Pasteboard final : public Pasteboard {
public:
    X11Pasteboard();
    ~X11Pasteboard() override;
    X11Pasteboard(const X11Pasteboard&) = delete;
    X11Pasteboard& operator=(const X11Pasteboard&) = delete;

    QCoro::Task<PasteboardContents> snapshot(Selection selection) override;
    void restore(Selection selection, const PasteboardContents& contents) override;
    bool writeText(Selection selection, const QString& text) override;
    bool holdsWrittenText(Selection selection, const QString& text) override;
    int requestsFrom(Selection selection, quint32 window) override;
    bool isOwnedByApplicationOf(Selection selection, quint32 window) override;

    // Foreign X11 targets as the formats Qt serves them under: the text targets become one
    // "text/plain" (Qt offers UTF8_STRING, STRING and TEXT from it), the others keep their names.
    static PasteboardContents fromTargets(const QList<std::pair<QByteArray, QByteArray>>& targets);

    static constexpr std::chrono::milliseconds targetsTimeout{300};
    static constexpr std::chrono::milliseconds dataTimeout{600};

private:
    static QClipboard::Mode mode(Selection selection);
    // Whether the X server reports a window of Qt's connection, this process's, as the owner.
    bool ownedHere(Selection selection);

    class RequestWatch;

    std::unique_ptr<X11SelectionReader> m_reader;
    // Sees the selection requests that Qt answers.
    std::unique_ptr<RequestWatch> m_requests;
    // What this process put on each selection last (Qt deletes it when the selection is lost),
    // and the text it wrote last.
    QPointer<const QMimeData> m_served[2];
    QPointer<const QMimeData> m_written[2];
};
