#pragma once

#include "Models/Endpoints.h"
#include "Protocols/IDTokenProvider.h"
#include "Protocols/PromptOptimizing.h"
#include "Services/Library/PromptOptimizationError.h"
#include "Utilities/HTTPExchange.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <chrono>
#include <memory>

// Rewrites a prompt through the "optimizePrompt" callable function (us-central1).
class PromptOptimizationService final : public PromptOptimizing {
public:
    static constexpr const char* region = "us-central1";
    static constexpr const char* functionsDomain = "cloudfunctions.net";

    PromptOptimizationService(Endpoints endpoints, QString projectID, std::shared_ptr<IDTokenProvider> tokens,
                              std::chrono::milliseconds timeout = HTTPExchange::transferTimeout);
    ~PromptOptimizationService() override;

    // The rewritten text, trimmed and never empty.
    QCoro::Task<QString> optimize(QString prompt) override;

    // https://us-central1-<project>.cloudfunctions.net/optimizePrompt, or with a functions
    // endpoint (the emulator) <endpoint>/<project>/us-central1/optimizePrompt. Throws invalidURL.
    QUrl endpointURL() const;
    // The error object's message, else its status, else "AI optimization failed."; without an
    // error object the body text, else "AI optimization returned HTTP <status>.".
    static PromptOptimizationError decodeCallableError(const QByteArray& body, int statusCode);
    // The rewritten text of a 2xx answer ("result", else "data", holding "text"), trimmed; throws
    // for a body that holds none.
    static QString optimizedText(const QByteArray& body);

private:
    Endpoints m_endpoints;
    QString m_projectID;
    std::shared_ptr<IDTokenProvider> m_tokens;
    std::chrono::milliseconds m_timeout;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
