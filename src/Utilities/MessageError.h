#pragma once

#include "Utilities/KestavineError.h"

#include <QString>

// A failure that only carries a message (platform errors passed on unchanged).
class MessageError : public KestavineError {
public:
    explicit MessageError(QString message) : m_message(std::move(message)) {}
    QString errorDescription() const override { return m_message; }

private:
    QString m_message;
};
