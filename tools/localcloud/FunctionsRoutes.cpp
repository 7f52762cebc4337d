/*
 * Answers the prompt rewriting call by setting the trimmed prompt between two fixed sentences. The
 * route takes every POST path that reaches it, so the handler itself checks how the path ends and
 * answers 404 to the rest. Arguments arrive under "data", the answer leaves under "result" and a
 * refusal under "error".
 */
#include "LocalCloud.h"

#include <QJsonDocument>

// The optimizePrompt callable at /<project>/us-central1/optimizePrompt: a deterministic rewrite
// of the prompt it is sent. Registered last: it takes the POSTs no other module claimed.
void registerFunctionsRoutes(LocalCloud& cloud) {
    cloud.routeTree(QStringLiteral("/"), QHttpServerRequest::Method::Post,
                [](const QHttpServerRequest& req) {
                    if (!req.url().path().endsWith(QStringLiteral("/us-central1/optimizePrompt")))
                        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
                    // A body that is not JSON, or has no "data" object, becomes an empty object
                    // here, so it ends in the same 400 answer as a blank prompt.
                    const QJsonObject data = QJsonDocument::fromJson(req.body()).object().value(QStringLiteral("data")).toObject();
                    const QString prompt = data.value(QStringLiteral("prompt")).toString().trimmed();
                    if (prompt.isEmpty()) {
                        return LocalCloud::json({{QStringLiteral("error"),
                                                  QJsonObject{{QStringLiteral("message"), QStringLiteral("A prompt is required.")},
                                                              {QStringLiteral("status"), QStringLiteral("INVALID_ARGUMENT")}}}},
                                                QHttpServerResponse::StatusCode::BadRequest);
                    }
                    const QString text = QStringLiteral("You are an expert assistant. ") + prompt +
                                         QStringLiteral("\n\nAnswer clearly and concisely, and state any assumptions.");
                    return LocalCloud::json({{QStringLiteral("result"), QJsonObject{{QStringLiteral("text"), text}}}});
                });
}
