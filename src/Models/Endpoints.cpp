/*
 * Supplies the public service addresses and joins service paths onto a base; the functions address
 * stays empty here.
 */
#include "Models/Endpoints.h"

Endpoints Endpoints::publicGoogle() {
    Endpoints e;
    e.authorization = QUrl(QStringLiteral("https://accounts.google.com"));
    e.token = QUrl(QStringLiteral("https://oauth2.googleapis.com"));
    e.identity = QUrl(QStringLiteral("https://identitytoolkit.googleapis.com"));
    e.secureToken = QUrl(QStringLiteral("https://securetoken.googleapis.com"));
    e.firestore = QUrl(QStringLiteral("https://firestore.googleapis.com"));
    e.releaseFeed = QUrl(QStringLiteral(KESTAVINE_RELEASE_FEED_URL));
    return e;
}

QUrl Endpoints::url(const QUrl& base, const QString& path) {
    QUrl result = base;
    // Trailing slashes are dropped because the path brings its own: prefix "/a/" with "/v1" gives
    // "/a/v1", and prefix "/" gives "/v1".
    QString prefix = base.path(QUrl::FullyEncoded);
    while (prefix.endsWith(QLatin1Char('/'))) prefix.chop(1);
    result.setPath(prefix + path, QUrl::TolerantMode);
    return result;
}
