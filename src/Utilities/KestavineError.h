#pragma once

#include <QNetworkReply>
#include <QString>

#include <exception>
#include <string>

// Base of every failure the system throws; errorDescription() is the user-facing text.
class KestavineError : public std::exception {
public:
    ~KestavineError() override = default;
    virtual QString errorDescription() const = 0;
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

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

// Work that was cancelled cooperatively.
class CancellationError : public KestavineError {
public:
    QString errorDescription() const override;
};

// A failure that only carries a message (platform errors passed on unchanged).
class MessageError : public KestavineError {
public:
    explicit MessageError(QString message) : m_message(std::move(message)) {}
    QString errorDescription() const override { return m_message; }

private:
    QString m_message;
};

// The user-facing text of any exception: errorDescription() for ours, what() otherwise.
QString describeError(std::exception_ptr error);
