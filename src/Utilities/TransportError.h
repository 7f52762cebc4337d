#pragma once

#include "Utilities/KestavineError.h"

#include <QNetworkReply>
#include <QString>

// A request that failed before the server answered (connection refused, time-out, TLS, ...).
class TransportError : public KestavineError {
public:
    TransportError(QNetworkReply::NetworkError code, QString text) : m_code(code), m_text(std::move(text)) {}
    QNetworkReply::NetworkError code() const { return m_code; }
    QString errorDescription() const override { return m_text; }

private:
    QNetworkReply::NetworkError m_code;
    QString m_text;
};
