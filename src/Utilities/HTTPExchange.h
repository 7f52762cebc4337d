#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <chrono>
#include <optional>

// One HTTP request sent once, with the cloud clients' shared rules: a transfer time-out, a
// transport failure thrown as TransportError (a time-out reads "The request timed out."), and
// an answer with any status handed back whole.
namespace HTTPExchange {
// How long a transfer may stall before it counts as timed out, for every cloud request.
inline constexpr std::chrono::milliseconds transferTimeout = std::chrono::seconds(60);

struct Answer {
    int statusCode = 0;
    QByteArray body;
};

// Absent when the peer answered but not with HTTP.
QCoro::Task<std::optional<Answer>> send(QNetworkAccessManager& network, QNetworkRequest request, QByteArray method,
                                        QByteArray body, std::chrono::milliseconds timeout);

// The body as UTF-8 text, or nothing when it is empty or not valid UTF-8.
std::optional<QString> strictUtf8(const QByteArray& body);
} // namespace HTTPExchange
