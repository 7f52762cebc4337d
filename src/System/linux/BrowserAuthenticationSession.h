#pragma once

#include "System/WebAuthenticationSession.h"
#include "Utilities/Sleeper.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class CallbackListener;

// Web sign-in in the user's browser: the callback scheme is registered for this user, the
// authorization page opens in the default browser, and the redirect reaches us through the
// scheme handler's hand-off socket. Only the callback with the page's own "state" ends the wait;
// no callback within the time limit counts as cancelled. Without a private runtime folder for
// the socket, the sign-in ends at once with an error that says so.
class BrowserAuthenticationSession final : public QObject, public WebAuthenticationSession {
    Q_OBJECT
public:
    struct Options {
        std::function<bool(const QUrl&)> openURL;             // none: the page cannot be shown
        std::function<bool(const QString& scheme)> registerScheme;  // default: the desktop entry
        std::shared_ptr<Sleeper> sleeper;                     // default: Sleeper::system()
        // Where callbacks arrive: the process's listener (the composition root's, listening for
        // the whole run); without one, a listener of the session's own on `socketPath`, by
        // default CallbackHandoff::socketPath().
        std::shared_ptr<CallbackListener> listener;
        QString socketPath;
        std::chrono::milliseconds timeLimit = std::chrono::minutes(10);

        // The defaults, with the scheme handled by `executablePath` (empty: this executable);
        // the page opener is the browser role's, set by the composition root.
        static Options system(QString executablePath = {});
    };

    BrowserAuthenticationSession(QUrl url, QString callbackScheme, Completion completion, Options options);
    ~BrowserAuthenticationSession() override;

    bool start() override;
    void cancel() override;

private:
    void finish(std::optional<QString> callbackURL, std::exception_ptr error);
    QCoro::Task<> expireAfterTimeLimit();

    QUrl m_url;
    QString m_scheme;
    Completion m_completion;
    Options m_options;
    std::shared_ptr<CallbackListener> m_listener;
    QMetaObject::Connection m_received;
    bool m_ownsListener = false;
    bool m_waiting = false;
};
