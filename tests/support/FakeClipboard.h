/*
 * Keeps the clipboard text in memory and logs each attempted write, while snapshots copy the text
 * so it can be put back later.
 */
#pragma once

#include "Protocols/ClipboardWriting.h"

#include <QStringList>

// A clipboard holding one text; it can be told to refuse writes.
class FakeClipboard final : public ClipboardWriting {
public:
    struct TextSnapshot : Snapshot {
        explicit TextSnapshot(QString t) : text(std::move(t)) {}
        QString text;
    };

    bool writeString(const QString& value) override {
        writes.append(value);
        // Cleared before the refusal check, so a refused write also loses the previous text.
        text.clear();
        if (refuseWrites) return false;
        text = value;
        return true;
    }
    QCoro::Task<std::shared_ptr<Snapshot>> captureSnapshot() override {
        co_return std::make_shared<TextSnapshot>(text);
    }
    void restore(const std::shared_ptr<Snapshot>& snapshot) override {
        ++restores;
        // A null snapshot or one of another type is counted but changes nothing.
        if (auto s = std::dynamic_pointer_cast<TextSnapshot>(snapshot)) text = s->text;
    }

    QString text;
    QStringList writes;
    bool refuseWrites = false;
    int restores = 0;
};
