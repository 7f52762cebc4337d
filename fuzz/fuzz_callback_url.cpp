// Arbitrary text as the sign-in callback URL that another start of the executable passes on
// (the browser's scheme handler): the command line takes only a URL, the listener passes on
// only the waited-for sign-in's scheme and state, and the account service reads the state as
// the listener did, so a callback the listener refused is never one the sign-in would take,
// and one it took is never rejected for its state.
#include "FuzzSupport.h"

#include "Services/Account/AuthService.h"
#include "System/linux/CallbackHandoff.h"
#include "System/linux/CallbackListener.h"

#include <QUrl>

#include <cstring>

using FuzzSupport::require;

namespace {
const QString scheme = QStringLiteral("com.googleusercontent.apps.1234567890-abcdefghijklmnop");
// As a sign-in draws it: 32 characters of the URL-safe alphabet.
const QString state = QStringLiteral("Ab3-x._~Zq9PLmN0rstuVWXyz12345-_");

CallbackListener& waiting() {
    static CallbackListener* listener = [] {
        auto* l = new CallbackListener(FuzzSupport::scratch() + QStringLiteral("/runtime/callback"));
        require(l->beginWait(scheme, state));
        return l;
    }();
    return *listener;
}

CallbackListener& idle() {
    static CallbackListener* listener = new CallbackListener(FuzzSupport::scratch() + QStringLiteral("/runtime/idle"));
    return *listener;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (std::memchr(data, '\n', size) || std::memchr(data, '\0', size)) return 0; // one line, one argument
    const QByteArray line = FuzzSupport::bytes(data, size);

    // The scheme handler's command line.
    QByteArray argument = line;
    char program[] = "kestavine";
    char* argv[] = {program, argument.data(), nullptr};
    if (const auto url = CallbackHandoff::callbackArgument(2, argv)) {
        const QUrl parsed(*url, QUrl::StrictMode);
        require(parsed.isValid() && parsed.scheme().size() >= 2 && !url->startsWith(u'-'));
    }

    // The running instance's listener.
    const CallbackListener::Reading notWaiting = idle().read(line + '\n');
    require(notWaiting.outcome == CallbackListener::Reading::Outcome::answered && !notWaiting.callback &&
            std::strcmp(notWaiting.reply, CallbackHandoff::notWaitingReply) == 0);
    const CallbackListener::Reading reading = waiting().read(line + '\n');
    require(reading.outcome == CallbackListener::Reading::Outcome::answered);
    const bool taken = reading.callback.has_value();
    require(std::strcmp(reading.reply, taken ? CallbackHandoff::acceptedReply : CallbackHandoff::refusedReply) == 0);
    const QString text = QString::fromUtf8(line);
    if (taken) require(*reading.callback == text);

    // The sign-in's reading of the same URL.
    std::optional<AuthError::Kind> rejection;
    QString code;
    try {
        code = AuthService::authorizationCode(text, state);
        require(!code.isEmpty());
    } catch (const AuthError& error) {
        rejection = error.kind();
        (void)error.errorDescription();
    }
    if (taken) require(rejection != AuthError::Kind::stateMismatch);
    if (!rejection && QUrl(text, QUrl::StrictMode).scheme().toLower() == scheme) require(taken);
    return 0;
}
