/*
 * Holds browser sign-in options, fixed at construction, behind the general session factory
 * interface.
 */
#pragma once

#include "System/WebAuthenticationSessionFactory.h"
#include "System/linux/BrowserAuthenticationSession.h"

#include <memory>

// Makes each web sign-in a browser sign-in with the same options.
class BrowserAuthenticationSessionFactory final : public WebAuthenticationSessionFactory {
public:
    explicit BrowserAuthenticationSessionFactory(BrowserAuthenticationSession::Options options)
        : m_options(std::move(options)) {}

    std::shared_ptr<WebAuthenticationSession> makeSession(QUrl url, QString callbackScheme,
                                                          WebAuthenticationSession::Completion completion) override;

private:
    // Copies share the listener and sleeper through their shared pointers; a shared listener
    // accepts one waiting sign-in at a time.
    BrowserAuthenticationSession::Options m_options;
};
