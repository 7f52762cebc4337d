/*
 * Sends one request and sorts its outcome: an HTTP answer is returned whatever its status, a
 * transport failure is thrown, and a reply without a status gives nothing. The body comes back as
 * raw bytes. strictUtf8 then turns such bytes into text or refuses them.
 */
#include "Utilities/HTTPExchange.h"

#include "Utilities/KestavineError.h"
#include "Utilities/TransportError.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QStringDecoder>

#include <memory>

namespace {
// Errors Qt derives from an HTTP status: the answer itself is still there to be read.
bool isStatusError(QNetworkReply::NetworkError error) {
    // A 404 falls in the first range, a 503 in the second, and a 400 arrives as
    // ProtocolInvalidOperationError.
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError) ||
           error == QNetworkReply::ProtocolInvalidOperationError;
}

// The coroutine can resume from within the reply's own finished signal, so the reply is deleted
// later from the event loop, not while it is still emitting.
struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
} // namespace

namespace HTTPExchange {
QCoro::Task<std::optional<Answer>> send(QNetworkAccessManager& network, QNetworkRequest request, QByteArray method,
                                        QByteArray body, std::chrono::milliseconds timeout) {
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(method == "GET" ? network.get(request)
                                                                         : network.sendCustomRequest(request, method, body));
    co_await reply.get();

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        // Nothing of ours aborts a request, so a cancelled transfer is the time-out.
        throw TransportError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    }
    // A valid status alone is not enough: a connection lost after a 200 header still throws,
    // because the body may be cut short.
    if (error != QNetworkReply::NoError && !(status.isValid() && isStatusError(error))) {
        throw TransportError(error, reply->errorString());
    }
    if (!status.isValid()) co_return std::nullopt;
    co_return Answer{status.toInt(), reply->readAll()};
}

std::optional<QString> strictUtf8(const QByteArray& body) {
    if (body.isEmpty()) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(body);
    // hasError() tells something only after the conversion to QString above has run. A body
    // holding just a byte order mark decodes to empty text.
    if (decoder.hasError() || text.isEmpty()) return std::nullopt;
    return text;
}
} // namespace HTTPExchange
