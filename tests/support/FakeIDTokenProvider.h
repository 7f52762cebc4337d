#pragma once

#include "Protocols/IDTokenProvider.h"

#include <exception>

// An ID-token provider that hands out a fixed token, or throws the failure it was given
// (for example the account service's "not signed in").
class FakeIDTokenProvider : public IDTokenProvider {
public:
    explicit FakeIDTokenProvider(QString token = QStringLiteral("test-token")) : token(std::move(token)) {}

    QCoro::Task<QString> validFirebaseIDToken() override {
        ++calls;
        if (failure) std::rethrow_exception(failure);
        co_return QString(token); // a copy: the member must survive the call
    }

    QString token;
    std::exception_ptr failure;
    int calls = 0;
};
