#pragma once

#include "System/SecureStore.h"

// SecureStore over the freedesktop Secret Service through QtKeychain. The plain-text fallback
// stays off: without a running Secret Service every operation fails instead.
class KeychainSecureStore final : public SecureStore {
public:
    explicit KeychainSecureStore(QString service = QStringLiteral("Kestavine"));

    QCoro::Task<ReadResult> read(QString key) override;
    QCoro::Task<std::optional<QString>> write(QString key, QByteArray data) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};
