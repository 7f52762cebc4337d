#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

// The general clipboard as the state hub writes it: plain text, and a snapshot to put back.
class ClipboardWriting {
public:
    // Every readable format of the clipboard at one moment.
    class Snapshot {
    public:
        virtual ~Snapshot() = default;
    };

    virtual ~ClipboardWriting() = default;
    // Clears the clipboard and puts the text on it; true when the text reads back.
    virtual bool writeString(const QString& text) = 0;
    virtual QCoro::Task<std::shared_ptr<Snapshot>> captureSnapshot() = 0;
    virtual void restore(const std::shared_ptr<Snapshot>& snapshot) = 0;
};
