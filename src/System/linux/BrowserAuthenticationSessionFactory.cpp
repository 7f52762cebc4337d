/*
 * Builds a new session for each request and gives it a copy of the stored options, so a configured
 * listener is shared.
 */
#include "System/linux/BrowserAuthenticationSessionFactory.h"

std::shared_ptr<WebAuthenticationSession> BrowserAuthenticationSessionFactory::makeSession(
    QUrl url, QString callbackScheme, WebAuthenticationSession::Completion completion) {
    auto session = std::make_shared<BrowserAuthenticationSession>(std::move(url), std::move(callbackScheme),
                                                                  std::move(completion), m_options);
    return session;
}
