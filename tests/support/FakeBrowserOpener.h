#pragma once

#include "System/BrowserOpener.h"

#include <QList>

// A browser that records the pages it was asked to show; `opens` false refuses them.
class FakeBrowserOpener final : public BrowserOpener {
public:
    bool open(const QUrl& url) override {
        requested.append(url);
        return opens;
    }

    bool opens = true;
    QList<QUrl> requested;
};
