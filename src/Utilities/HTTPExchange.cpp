#include "Utilities/HTTPExchange.h"

#include "Utilities/KestavineError.h"
#include "Utilities/TransportError.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTimer>

#include <memory>

namespace {
// Errors Qt derives from an HTTP status: the answer itself is still there to be read.
bool isStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError) ||
           error == QNetworkReply::ProtocolInvalidOperationError;
}

struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};
} // namespace

namespace HTTPExchange {
QCoro::Task<std::optional<Answer>> send(QNetworkAccessManager& network, QNetworkRequest request, QByteArray method,
                                        QByteArray body, std::chrono::milliseconds timeout, Limits limits) {
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(method == "GET" ? network.get(request)
                                                                         : network.sendCustomRequest(request, method, body));
    auto tooLarge = std::make_shared<bool>(false);
    QNetworkReply* const running = reply.get();
    if (limits.maxBodyBytes > 0) {
        const auto check = [running, tooLarge, max = limits.maxBodyBytes] {
            const qint64 announced = running->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (*tooLarge || (announced <= max && running->bytesAvailable() <= max)) return;
            *tooLarge = true;
            running->abort();
        };
        QObject::connect(running, &QNetworkReply::metaDataChanged, running, check);
        QObject::connect(running, &QIODevice::readyRead, running, check);
    }
    std::unique_ptr<QTimer> deadline;
    if (limits.deadline.count() > 0) {
        deadline = std::make_unique<QTimer>();
        deadline->setSingleShot(true);
        // An aborted transfer reads as the time-out below.
        QObject::connect(deadline.get(), &QTimer::timeout, running, &QNetworkReply::abort);
        deadline->start(limits.deadline);
    }
    co_await reply.get();
    deadline.reset();

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*tooLarge) throw TransportError(QNetworkReply::UnknownContentError, QStringLiteral("The answer is too large."));
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        // Only the deadline aborts a request here, so a cancelled transfer is a time-out.
        throw TransportError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    }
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
    if (decoder.hasError() || text.isEmpty()) return std::nullopt;
    return text;
}
} // namespace HTTPExchange
