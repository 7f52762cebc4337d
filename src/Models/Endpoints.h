#pragma once

#include <QString>
#include <QUrl>

// The base address (scheme, host, port, path prefix) of each cloud service the system calls.
// Services append their own paths with url(). The emulators speak plain http under path
// prefixes such as "/identitytoolkit.googleapis.com"; tools/localcloud serves them all.
struct Endpoints {
    QUrl authorization;  // Google OAuth authorization page
    QUrl token;          // Google OAuth token exchange
    QUrl identity;       // Firebase Authentication (identitytoolkit)
    QUrl secureToken;    // Firebase token refresh (securetoken)
    QUrl firestore;      // Cloud Firestore REST
    QUrl functions;      // Cloud Functions; empty means the public per-region host form
    QUrl releaseFeed;    // the updater's JSON release feed (a whole address); empty means none

    // The public Google addresses, with the release feed of the build.
    static Endpoints publicGoogle();

    // `base` with `path` (which starts with "/") appended to its path prefix.
    static QUrl url(const QUrl& base, const QString& path);
};
