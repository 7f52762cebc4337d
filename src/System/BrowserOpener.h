#pragma once

#include <QUrl>

#include <functional>

// The user's web browser: shows a page outside the application.
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    // False when no browser could be asked to show it.
    virtual bool open(const QUrl& url) = 0;
    // The same, and `failedLater` runs when the browser that was asked reports soon afterwards
    // that it could not show the page.
    virtual bool openWatched(const QUrl& url, std::function<void()> failedLater) {
        (void)failedLater;
        return open(url);
    }
};
