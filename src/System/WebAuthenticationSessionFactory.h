/*
 * Hands out sign-in sessions behind an abstract interface, each made from an address, a callback
 * scheme and a completion, so calling code needs no concrete session class.
 */
#pragma once

#include "System/WebAuthenticationSession.h"

#include <QString>
#include <QUrl>

#include <memory>

// Makes the web sign-ins of the account service.
class WebAuthenticationSessionFactory {
public:
    virtual ~WebAuthenticationSessionFactory() = default;
    virtual std::shared_ptr<WebAuthenticationSession> makeSession(QUrl url, QString callbackScheme,
                                                                  WebAuthenticationSession::Completion completion) = 0;
};
