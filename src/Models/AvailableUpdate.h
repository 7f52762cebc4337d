#pragma once

#include <QString>
#include <QUrl>

// A release newer than the running one, as the feed announced it.
struct AvailableUpdate {
    QString version;
    QUrl downloadPage;

    friend bool operator==(const AvailableUpdate&, const AvailableUpdate&) = default;
};
