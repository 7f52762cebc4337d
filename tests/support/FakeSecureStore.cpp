/*
 * Serves the store from a hash, with the failures the test has set checked before the items are
 * touched.
 */
#include "support/FakeSecureStore.h"

#include "Utilities/TimerSleeper.h"

QCoro::Task<SecureStore::ReadResult> FakeSecureStore::read(QString key) {
    ReadResult r;
    // The error wins over a stored item; a key that is absent leaves the status at its default.
    if (readError) {
        r.status = ReadResult::Status::failed;
        r.error = *readError;
    } else if (items.contains(key)) {
        r.status = ReadResult::Status::found;
        r.data = items.value(key);
    }
    if (answerReadsLater) {
        // Read now, delivered later, as the keyring queues a removal behind a pending read.
        TimerSleeper later;
        co_await later.sleep(std::chrono::milliseconds(0));
    }
    co_return r;
}

QCoro::Task<std::optional<QString>> FakeSecureStore::write(QString key, QByteArray data) {
    // Failed writes count as well, but leave the old value in place.
    ++writes;
    if (writeError) {
        const std::optional<QString> error = writeError;
        co_return error;
    }
    items.insert(key, data);
    co_return std::nullopt;
}

QCoro::Task<> FakeSecureStore::remove(QString key) {
    // Neither error field affects a removal, and removing an absent key does nothing.
    items.remove(key);
    co_return;
}
