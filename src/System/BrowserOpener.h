#pragma once

#include <QUrl>

// The user's web browser: shows a page outside the application.
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    // False when no browser could be asked to show it.
    virtual bool open(const QUrl& url) = 0;
};
