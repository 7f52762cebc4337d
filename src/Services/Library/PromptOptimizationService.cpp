/*
 * Sends a prompt to the callable function over HTTP and extracts the rewritten text from its JSON
 * answer. optimize() drives the sequence: check the prompt, build the address, obtain a token,
 * post, then hand the body to optimizedText() or decodeCallableError() according to the status.
 * Failures leave as exceptions, and the two decoders are static, so they depend on nothing but
 * their arguments.
 */
#include "Services/Library/PromptOptimizationService.h"

#include "Services/Library/CloudProjectID.h"
#include "Utilities/HTTPExchange.h"
#include "Utilities/MessageError.h"

#include <QJsonDocument>
#include <QJsonObject>

PromptOptimizationService::PromptOptimizationService(Endpoints endpoints, QString projectID,
                                                     std::shared_ptr<IDTokenProvider> tokens,
                                                     std::chrono::milliseconds timeout)
    : m_endpoints(std::move(endpoints)), m_projectID(std::move(projectID)), m_tokens(std::move(tokens)),
      m_timeout(timeout), m_network(std::make_unique<QNetworkAccessManager>()) {}

PromptOptimizationService::~PromptOptimizationService() = default;

QUrl PromptOptimizationService::endpointURL() const {
    // Checked first because the project ID becomes part of a host name or path below.
    if (!CloudProjectID::isValid(m_projectID)) throw PromptOptimizationError::invalidURL();
    const QString rg = QString::fromLatin1(region);
    QUrl url;
    if (m_endpoints.functions.isEmpty()) {
        url = QUrl(QStringLiteral("https://%1-%2.%3/optimizePrompt").arg(rg, m_projectID, QString::fromLatin1(functionsDomain)),
                   QUrl::StrictMode);
    } else {
        // Project comes before region here, the reverse of the host name above: project "demo"
        // gives "/demo/us-central1/optimizePrompt".
        url = Endpoints::url(m_endpoints.functions, QStringLiteral("/%1/%2/optimizePrompt").arg(m_projectID, rg));
    }
    if (!url.isValid() || url.host().isEmpty()) throw PromptOptimizationError::invalidURL();
    return url;
}

PromptOptimizationError PromptOptimizationService::decodeCallableError(const QByteArray& body, int statusCode) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // For a body that isn't a JSON object, object() is empty and this value is undefined, so
    // control reaches the plain-text fallback.
    const QJsonValue error = document.object().value(QLatin1String("error"));
    if (document.isObject() && error.isObject()) {
        const QJsonObject object = error.toObject();
        const QJsonValue message = object.value(QLatin1String("message"));
        if (message.isString()) return PromptOptimizationError::apiError(message.toString());
        const QJsonValue status = object.value(QLatin1String("status"));
        if (status.isString()) return PromptOptimizationError::apiError(status.toString());
        return PromptOptimizationError::apiError(QStringLiteral("AI optimization failed."));
    }
    if (auto text = HTTPExchange::strictUtf8(body)) return PromptOptimizationError::apiError(*text);
    return PromptOptimizationError::apiError(QStringLiteral("AI optimization returned HTTP %1.").arg(statusCode));
}

QCoro::Task<QString> PromptOptimizationService::optimize(QString prompt) {
    const QString trimmed = prompt.trimmed();
    if (trimmed.isEmpty()) throw PromptOptimizationError::emptyPrompt();
    // Built before the token is requested, so a bad project ID fails without that wait.
    const QUrl url = endpointURL();
    // The local copy keeps the provider alive while the coroutine is suspended; m_network and
    // m_timeout are read after that, so the service itself must outlive the call.
    const auto tokens = m_tokens;
    const QString token = co_await tokens->validFirebaseIDToken();

    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("prompt"), trimmed}}}})
            .toJson(QJsonDocument::Compact);
    const auto answer = co_await HTTPExchange::send(*m_network, request, "POST", body, m_timeout);
    if (!answer) throw PromptOptimizationError::invalidResponse();
    if (answer->statusCode < 200 || answer->statusCode > 299) throw decodeCallableError(answer->body, answer->statusCode);

    co_return optimizedText(answer->body);
}

QString PromptOptimizationService::optimizedText(const QByteArray& body) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Malformed JSON reports the parser's own text, while well-formed JSON of another shape, such
    // as an array, becomes invalidPayload.
    if (parseError.error != QJsonParseError::NoError) throw MessageError(parseError.errorString());
    if (!document.isObject()) throw PromptOptimizationError::invalidPayload();
    const QJsonObject top = document.object();
    QJsonValue payload = top.value(QLatin1String("result"));
    // Falls back whenever "result" isn't an object, not just when it is absent:
    // {"result":1,"data":{"text":" hi "}} yields "hi".
    if (!payload.isObject()) payload = top.value(QLatin1String("data"));
    if (!payload.isObject()) throw PromptOptimizationError::missingOptimizedText();
    const QJsonValue text = payload.toObject().value(QLatin1String("text"));
    // A non-string or whitespace-only text ends up empty, so both throw the same error below.
    const QString optimized = text.isString() ? text.toString().trimmed() : QString();
    if (optimized.isEmpty()) throw PromptOptimizationError::missingOptimizedText();
    return optimized;
}
