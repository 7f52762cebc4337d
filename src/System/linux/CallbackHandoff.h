#pragma once

#include <QString>

#include <chrono>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

// The browser hands a sign-in callback URL to a new start of the executable (the registered
// scheme handler); that process passes it to the running instance over a local socket in
// $XDG_RUNTIME_DIR and exits. The URL carries an authorization code: it is never printed, and
// it goes only to this user's own instance.
namespace CallbackHandoff {
// How long the client waits for the running instance to accept, read and answer.
struct ClientWaits {
    std::chrono::milliseconds connect;
    std::chrono::milliseconds write;
    std::chrono::milliseconds answer;
};
inline constexpr ClientWaits clientWaits{std::chrono::seconds(3), std::chrono::seconds(3), std::chrono::seconds(5)};

// What the running instance answers: the callback was taken; no sign-in waits; a sign-in waits
// but this callback is not its own (another scheme or state), and the wait goes on.
inline constexpr char acceptedReply[] = "accepted";
inline constexpr char notWaitingReply[] = "not-waiting";
inline constexpr char refusedReply[] = "refused";

// The hand-off socket in this user's private runtime directory. Absent, with `whyNot` set to the
// text to show, when $XDG_RUNTIME_DIR names none: a shared folder would let another user take
// the authorization code, or block every sign-in with a socket of their own.
std::optional<QString> socketPath(QString* whyNot = nullptr);
// Whether `directory` is an absolute path to a directory (not a link) that `user` owns, with
// mode 0700.
bool isPrivateDirectory(const QString& directory, uid_t user);

// The callback URL when the command line (the scheme handler's start) is one, else nothing.
std::optional<QString> callbackArgument(int argc, char** argv);
// When the command line is one callback URL, hands it over and returns the exit status; call it
// first in main(), before anything else starts.
std::optional<int> handOffIfRequested(int argc, char** argv);

// The client side, for a given socket: nothing when the running instance took the URL, else the
// text that says why not. The URL is sent only to a listener run by `listener` (this user).
std::optional<QString> sendCallback(const QString& url, const QString& socketPath, uid_t listener = getuid());
} // namespace CallbackHandoff
