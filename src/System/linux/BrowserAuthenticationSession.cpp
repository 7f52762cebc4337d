/*
 * Runs one browser sign-in from opening the page to a single call of the completion. start()
 * checks the scheme, settles on a listener, registers the scheme, begins the wait and opens the
 * page last. The callback, cancel() and the time limit then meet in finish(), where m_waiting lets
 * the first one through and turns later ones away. A start() that returns false does not itself
 * call the completion, so the caller must act on the result.
 */
#include "System/linux/BrowserAuthenticationSession.h"

#include "System/WebAuthenticationCanceledError.h"
#include "System/linux/CallbackHandoff.h"
#include "System/linux/CallbackListener.h"
#include "System/linux/URLSchemeRegistration.h"

#include "Utilities/MessageError.h"

#include <QCoreApplication>
#include <QUrlQuery>

BrowserAuthenticationSession::Options BrowserAuthenticationSession::Options::system(QString executablePath) {
    Options o;
    o.registerScheme = [executablePath](const QString& scheme) {
        const QString exe = executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath;
        return URLSchemeRegistration::registerScheme(scheme, exe);
    };
    o.sleeper = Sleeper::system();
    return o;
}

BrowserAuthenticationSession::BrowserAuthenticationSession(QUrl url, QString callbackScheme, Completion completion,
                                                           Options options)
    : m_url(std::move(url)), m_scheme(std::move(callbackScheme)), m_completion(std::move(completion)),
      m_options(std::move(options)) {
    if (!m_options.sleeper) m_options.sleeper = Sleeper::system();
}

BrowserAuthenticationSession::~BrowserAuthenticationSession() {
    // The listener may be shared and beginWait() refuses a second wait, so a wait left behind here
    // would block the next sign-in. The completion is not run.
    if (m_waiting && m_listener) m_listener->endWait();
    if (m_ownsListener) m_listener->close();
}

bool BrowserAuthenticationSession::start() {
    if (m_waiting || !m_completion) return false;
    if (!URLSchemeRegistration::isValidScheme(m_scheme)) return false;
    m_listener = m_options.listener;
    if (!m_listener) {
        QString path = m_options.socketPath, problem;
        if (path.isEmpty()) path = CallbackHandoff::socketPath(&problem).value_or(QString());
        if (path.isEmpty()) {
            // Said at once, rather than waiting on a socket another user could take.
            m_waiting = true;
            finish(std::nullopt, std::make_exception_ptr(MessageError(problem)));
            return true;
        }
        m_listener = std::make_shared<CallbackListener>(path);
        m_ownsListener = true;
    }
    if (m_options.registerScheme && !m_options.registerScheme(m_scheme)) return false;
    const QString state = QUrlQuery(m_url).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (!m_listener->listen() || !m_listener->beginWait(m_scheme, state)) return false;
    m_received = connect(m_listener.get(), &CallbackListener::callbackReceived, this,
                         [this](const QString& url) { finish(url, nullptr); });
    // Set before the page opens, since finish() ignores a callback that arrives while m_waiting is
    // false.
    m_waiting = true;
    if (!m_options.openURL || !m_options.openURL(m_url)) {
        m_waiting = false;
        m_listener->endWait();
        disconnect(m_received);
        if (m_ownsListener) m_listener->close();
        return false;
    }
    expireAfterTimeLimit();
    return true;
}

void BrowserAuthenticationSession::cancel() {
    finish(std::nullopt, std::make_exception_ptr(WebAuthenticationCanceledError()));
}

QCoro::Task<> BrowserAuthenticationSession::expireAfterTimeLimit() {
    // The session may be destroyed while the coroutine sleeps, hence the guarded pointer and the
    // local copy of the sleeper. The sleep also outlasts a sign-in that ended early; cancel() then
    // finds m_waiting false and changes nothing.
    QPointer<BrowserAuthenticationSession> self(this);
    auto sleeper = m_options.sleeper;
    co_await sleeper->sleep(m_options.timeLimit);
    if (self) self->cancel();
}

void BrowserAuthenticationSession::finish(std::optional<QString> callbackURL, std::exception_ptr error) {
    if (!m_waiting) return;
    m_waiting = false;
    if (m_listener) m_listener->endWait();
    disconnect(m_received);
    // A listener of our own listens only while we wait; the process's one stays.
    if (m_ownsListener) m_listener->close();
    // Emptying m_completion before the call makes start() refuse this session from now on, even
    // when called from inside the completion.
    auto completion = std::exchange(m_completion, {});
    completion(std::move(callbackURL), std::move(error));
}
