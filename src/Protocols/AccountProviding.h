#pragma once

#include "Models/KestavineUserSession.h"
#include "Utilities/Published.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class ObservableObject;
class QWindow;

// What the state hub needs of the account service: the signed-in user, the restore at start-up,
// sign-in and sign-out.
class AccountProviding {
public:
    virtual ~AccountProviding() = default;
    // The signed-in user, published as it changes.
    virtual Published<std::optional<KestavineUserSession>>& signedInUser() = 0;
    // Whether a Google sign-in runs, and the message of the last failed sign-in or restore.
    virtual bool isSigningIn() const = 0;
    virtual std::optional<QString> signInErrorMessage() const = 0;
    // Announces every change of the above; views re-render on it. None: it never changes.
    virtual ObservableObject* announcer() { return nullptr; }
    // Starts restoring the stored session in a task and returns at once.
    virtual void start() = 0;
    // Never throws: every outcome is published by the account service.
    virtual QCoro::Task<> signIn(QWindow* presentingWindow) = 0;
    virtual void signOut() = 0;
};
