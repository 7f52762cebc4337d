#pragma once

#include "System/PasteboardContents.h"

#include <QCoroTask>
#include <QString>

// The desktop's clipboard (and, on X11, the primary selection that some terminals paste).
class Pasteboard {
public:
    enum class Selection { clipboard, primary };

    virtual ~Pasteboard() = default;
    // Reads every readable format. Never waits long on an owner that does not answer: what could
    // not be read in time is left out.
    virtual QCoro::Task<PasteboardContents> snapshot(Selection selection) = 0;
    // Replaces the selection by the contents; empty contents leave it cleared.
    virtual void restore(Selection selection, const PasteboardContents& contents) = 0;
    // Clears the selection and puts the text on it; true when the text reads back.
    virtual bool writeText(Selection selection, const QString& text) = 0;
    // Whether the selection still holds exactly the text this process put there last.
    virtual bool holdsWrittenText(Selection selection, const QString& text) = 0;
    // How often the application owning `window` has asked for the text this process put on the
    // selection last (for its data, not only for the list of formats) and has been answered.
    // Requests of other applications, a clipboard manager's among them, do not count.
    virtual int requestsFrom(Selection selection, quint32 window) = 0;
    // Whether the application owning `window` owns the selection now.
    virtual bool isOwnedByApplicationOf(Selection selection, quint32 window) = 0;
};
