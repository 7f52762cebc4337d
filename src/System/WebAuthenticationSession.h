#pragma once

#include "Utilities/KestavineError.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The user closed or abandoned the sign-in page (or it was cancelled for them).
class WebAuthenticationCanceledError : public KestavineError {
public:
    QString errorDescription() const override { return QStringLiteral("The sign-in was canceled."); }
};

// One web sign-in: shows the authorization page and waits for the redirect to the callback
// scheme. The completion runs once, with the callback URL or an error, and may run from any
// turn of the event loop; cancel() makes it report WebAuthenticationCanceledError.
class WebAuthenticationSession {
public:
    // (the callback URL as received, or none; an error, or none)
    using Completion = std::function<void(std::optional<QString> callbackURL, std::exception_ptr error)>;

    virtual ~WebAuthenticationSession() = default;
    // False when the page could not be shown; the completion then never runs.
    virtual bool start() = 0;
    virtual void cancel() = 0;
};

class WebAuthenticationSessionFactory {
public:
    virtual ~WebAuthenticationSessionFactory() = default;
    virtual std::shared_ptr<WebAuthenticationSession> makeSession(QUrl url, QString callbackScheme,
                                                                  WebAuthenticationSession::Completion completion) = 0;
};
