/*
 * Turns exceptions into text, both through what() and for a caught exception of unknown type.
 */
#include "Utilities/KestavineError.h"

#include <QCoreApplication>

const char* KestavineError::what() const noexcept {
    try {
        // Kept in a member so that the returned pointer outlives this call; the next what()
        // rewrites it.
        m_what = errorDescription().toStdString();
    } catch (...) {
        m_what.clear();
    }
    return m_what.c_str();
}

QString describeError(std::exception_ptr error) {
    try {
        // A null pointer throws nothing and falls through to the generic text.
        if (error) std::rethrow_exception(error);
    } catch (const KestavineError& e) {
        return e.errorDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("An unknown error occurred.");
}
