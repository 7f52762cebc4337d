#pragma once

#include "System/BrowserOpener.h"

#include <chrono>

// The desktop's default browser through xdg-open, whose answer is watched: an xdg-open that
// finds no browser says so by its exit status within moments. Without xdg-open, Qt's desktop
// services choose the browser.
class DesktopBrowserOpener final : public BrowserOpener {
public:
    // An answer later than this is a browser that ran and ended, not a failure to show the page.
    static constexpr std::chrono::milliseconds failureWindow{10000};

    bool open(const QUrl& url) override;
    bool openWatched(const QUrl& url, std::function<void()> failedLater) override;
};
