#pragma once

#include "System/Pasteboard.h"

#include <QStringList>

#include <functional>

// A clipboard and primary selection in memory. The test may change them "as the user" at any
// time; every operation is recorded.
class FakePasteboard final : public Pasteboard {
public:
    PasteboardContents clipboard;
    PasteboardContents primary;
    bool acceptsText = true;
    QStringList operations;
    // Runs inside writeText, after the text went on (to act as another program at that moment).
    std::function<void(Selection)> afterWrite;
    std::function<void(Selection)> afterRestore;
    // The windows whose applications asked for the text written last, per selection (the test
    // plays the target); a window asks for all windows of its application.
    QList<quint32> requestors[2];
    // Who owns each selection: 0 for this process (after a write or restore), else a window of
    // another application.
    quint32 owners[2] = {0, 0};

    PasteboardContents& contents(Selection selection) { return selection == Selection::clipboard ? clipboard : primary; }
    static PasteboardContents textContents(const QString& text) {
        return PasteboardContents{{{QStringLiteral("text/plain"), text.toUtf8()}}};
    }

    QCoro::Task<PasteboardContents> snapshot(Selection selection) override {
        operations.append(name("snapshot", selection));
        co_return contents(selection);
    }
    void restore(Selection selection, const PasteboardContents& saved) override {
        operations.append(name("restore", selection));
        contents(selection) = saved;
        owners[index(selection)] = 0;
        if (afterRestore) afterRestore(selection);
    }
    bool writeText(Selection selection, const QString& text) override {
        operations.append(name("write", selection));
        requestors[index(selection)].clear();
        owners[index(selection)] = 0;
        contents(selection) = acceptsText ? textContents(text) : PasteboardContents{};
        if (afterWrite) afterWrite(selection);
        return acceptsText;
    }
    bool holdsWrittenText(Selection selection, const QString& text) override {
        return owners[index(selection)] == 0 && contents(selection) == textContents(text);
    }
    bool isOwnedByApplicationOf(Selection selection, quint32 window) override {
        return owners[index(selection)] != 0 && owners[index(selection)] == window;
    }
    // Another application puts contents on the selection.
    void takeOver(Selection selection, quint32 window, const PasteboardContents& taken) {
        contents(selection) = taken;
        owners[index(selection)] = window;
    }
    int requestsFrom(Selection selection, quint32 window) override {
        return int(requestors[index(selection)].count(window));
    }
    void ask(Selection selection, quint32 window) { requestors[index(selection)].append(window); }
    static int index(Selection selection) { return selection == Selection::clipboard ? 0 : 1; }

private:
    static QString name(const char* operation, Selection selection) {
        return QString::fromLatin1(operation) + (selection == Selection::clipboard ? QString() : QStringLiteral(":primary"));
    }
};
