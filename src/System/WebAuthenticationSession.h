#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// One web sign-in: shows the authorization page and waits for the redirect to the callback
// scheme. The completion runs once, with the callback URL or an error, and may run from any
// turn of the event loop; cancel() makes it report WebAuthenticationCanceledError.
class WebAuthenticationSession {
public:
    // (the callback URL as received, or none; an error, or none)
    using Completion = std::function<void(std::optional<QString> callbackURL, std::exception_ptr error)>;

    virtual ~WebAuthenticationSession() = default;
    // False when the page could not be shown; the completion then never runs. A sign-in that
    // must not go ahead for a reason the user has to know may instead complete at once with an
    // error that says it.
    virtual bool start() = 0;
    virtual void cancel() = 0;
};
