#pragma once

#include "System/BrowserOpener.h"

// The desktop's default browser, through Qt's desktop services (xdg-open on X11).
class DesktopBrowserOpener final : public BrowserOpener {
public:
    bool open(const QUrl& url) override;
};
