#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

// A share link that was just created and copied, shown in a banner.
struct ShareConfirmation {
    QUuid id;
    QString title;
    QUrl url;
    QDateTime createdAt;

    friend bool operator==(const ShareConfirmation&, const ShareConfirmation&) = default;
};
