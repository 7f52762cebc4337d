#include "System/linux/BrowserAuthenticationSession.h"

#include "System/WebAuthenticationCanceledError.h"
#include "System/linux/CallbackHandoff.h"
#include "System/linux/CallbackListener.h"
#include "System/linux/URLSchemeRegistration.h"

#include <QCoreApplication>

BrowserAuthenticationSession::Options BrowserAuthenticationSession::Options::system(QString executablePath) {
    Options o;
    o.registerScheme = [executablePath](const QString& scheme) {
        const QString exe = executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath;
        return URLSchemeRegistration::registerScheme(scheme, exe);
    };
    o.sleeper = Sleeper::system();
    o.socketPath = CallbackHandoff::socketPath();
    return o;
}

BrowserAuthenticationSession::BrowserAuthenticationSession(QUrl url, QString callbackScheme, Completion completion,
                                                           Options options)
    : m_url(std::move(url)), m_scheme(std::move(callbackScheme)), m_completion(std::move(completion)),
      m_options(std::move(options)) {
    if (!m_options.sleeper) m_options.sleeper = Sleeper::system();
    if (m_options.socketPath.isEmpty()) m_options.socketPath = CallbackHandoff::socketPath();
}

BrowserAuthenticationSession::~BrowserAuthenticationSession() {
    if (m_listener) m_listener->close();
}

bool BrowserAuthenticationSession::start() {
    if (m_waiting || !m_completion) return false;
    if (!URLSchemeRegistration::isValidScheme(m_scheme)) return false;
    if (m_options.registerScheme && !m_options.registerScheme(m_scheme)) return false;
    m_listener = new CallbackListener(m_scheme, m_options.socketPath, this);
    if (!m_listener->listen()) {
        m_listener->deleteLater();
        m_listener = nullptr;
        return false;
    }
    connect(m_listener, &CallbackListener::callbackReceived, this,
            [this](const QString& url) { finish(url, nullptr); });
    m_waiting = true;
    if (!m_options.openURL || !m_options.openURL(m_url)) {
        m_waiting = false;
        m_listener->close();
        return false;
    }
    expireAfterTimeLimit();
    return true;
}

void BrowserAuthenticationSession::cancel() {
    finish(std::nullopt, std::make_exception_ptr(WebAuthenticationCanceledError()));
}

QCoro::Task<> BrowserAuthenticationSession::expireAfterTimeLimit() {
    QPointer<BrowserAuthenticationSession> self(this);
    auto sleeper = m_options.sleeper;
    co_await sleeper->sleep(m_options.timeLimit);
    if (self) self->cancel();
}

void BrowserAuthenticationSession::finish(std::optional<QString> callbackURL, std::exception_ptr error) {
    if (!m_waiting) return;
    m_waiting = false;
    if (m_listener) m_listener->close();
    auto completion = std::exchange(m_completion, {});
    completion(std::move(callbackURL), std::move(error));
}
