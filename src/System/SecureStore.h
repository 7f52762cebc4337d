#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>

// The desktop's secure credential store: one secret per key, readable only by this user while
// logged in. Operations complete in the order they were started.
class SecureStore {
public:
    struct ReadResult {
        enum class Status { found, notFound, failed };
        Status status = Status::notFound;
        QByteArray data;
        QString error;  // the store's own text when failed
    };

    virtual ~SecureStore() = default;
    virtual QCoro::Task<ReadResult> read(QString key) = 0;
    // The store's error text when the secret could not be written.
    virtual QCoro::Task<std::optional<QString>> write(QString key, QByteArray data) = 0;
    // Removing a key that holds nothing is not a failure; failures are not reported.
    virtual QCoro::Task<> remove(QString key) = 0;
};
