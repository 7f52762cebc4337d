#pragma once

#include "System/SecureStore.h"

#include <QHash>

// An in-memory secure store whose reads and writes can be made to fail.
class FakeSecureStore final : public SecureStore {
public:
    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<std::optional<QString>> write(QString key, QByteArray data) override;
    QCoro::Task<> remove(QString key) override;

    QHash<QString, QByteArray> items;
    std::optional<QString> readError;   // every read fails with this text
    std::optional<QString> writeError;  // every write fails with this text
    bool answerReadsLater = false;       // a read's answer arrives on a later turn of the event loop
    int writes = 0;
};
