/*
 * Lets a test play the browser's part in a web sign-in. The factory makes a session for each
 * request and keeps it, so the test can fetch it with last(), read the address and finish it with
 * complete() or cancel().
 */
#pragma once

#include "System/WebAuthenticationCanceledError.h"
#include "System/WebAuthenticationSession.h"
#include "System/WebAuthenticationSessionFactory.h"

#include <QList>
#include <QUrlQuery>

// A web sign-in the test completes by hand: it sees the page's address and calls complete().
class FakeWebAuthenticationSession final : public WebAuthenticationSession {
public:
    FakeWebAuthenticationSession(QUrl url, QString scheme, Completion completion, bool startSucceeds)
        : url(std::move(url)), scheme(std::move(scheme)), m_completion(std::move(completion)), m_startSucceeds(startSucceeds) {}

    // Reports the result chosen at construction; a failed start does not call the completion.
    bool start() override { return started = m_startSucceeds; }
    void cancel() override {
        ++cancels;
        complete(std::nullopt, std::make_exception_ptr(WebAuthenticationCanceledError()));
    }
    void complete(std::optional<QString> callbackURL, std::exception_ptr error = nullptr) {
        // The completion is emptied before it is called, so it runs at most once, even if it calls
        // cancel() itself. A cancel() after complete() only raises the count.
        if (auto c = std::exchange(m_completion, {})) c(std::move(callbackURL), std::move(error));
    }
    // Decoded in full: "a%3Db" in the address gives "a=b".
    QString state() const { return QUrlQuery(url).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded); }

    QUrl url;
    QString scheme;
    bool started = false;
    int cancels = 0;

private:
    Completion m_completion;
    bool m_startSucceeds;
};

class FakeWebAuthenticationFactory final : public WebAuthenticationSessionFactory {
public:
    std::shared_ptr<WebAuthenticationSession> makeSession(QUrl url, QString scheme,
                                                          WebAuthenticationSession::Completion completion) override {
        // startSucceeds is copied in here, so changing it later affects only sessions made
        // afterwards.
        auto s = std::make_shared<FakeWebAuthenticationSession>(std::move(url), std::move(scheme), std::move(completion),
                                                                startSucceeds);
        sessions.append(s);
        return s;
    }
    std::shared_ptr<FakeWebAuthenticationSession> last() const { return sessions.isEmpty() ? nullptr : sessions.last(); }

    bool startSucceeds = true;
    QList<std::shared_ptr<FakeWebAuthenticationSession>> sessions;
};
