#pragma once

#include <QString>

#include <exception>
#include <string>

// Base of every failure the system throws; errorDescription() is the user-facing text.
class KestavineError : public std::exception {
public:
    ~KestavineError() override = default;
    virtual QString errorDescription() const = 0;
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

// The user-facing text of any exception: errorDescription() for ours, what() otherwise.
QString describeError(std::exception_ptr error);
