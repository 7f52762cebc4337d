#pragma once

#include <QString>

#include <chrono>
#include <optional>

// The browser hands a sign-in callback URL to a new start of the executable (the registered
// scheme handler); that process passes it to the running instance over a local socket in
// $XDG_RUNTIME_DIR and exits. The URL carries an authorization code: it is never printed.
namespace CallbackHandoff {
// How long the client waits for the running instance to accept, read and answer.
struct ClientWaits {
    std::chrono::milliseconds connect;
    std::chrono::milliseconds write;
    std::chrono::milliseconds answer;
};
inline constexpr ClientWaits clientWaits{std::chrono::seconds(3), std::chrono::seconds(3), std::chrono::seconds(5)};

QString socketPath();

// When the command line is one callback URL, hands it over and returns the exit status; call it
// first in main(), before anything else starts.
std::optional<int> handOffIfRequested(int argc, char** argv);

// The client side, for a given socket: 0 when the running instance took the URL; otherwise
// prints why to stderr and returns 1.
int sendCallback(const QString& url, const QString& socketPath);
} // namespace CallbackHandoff
