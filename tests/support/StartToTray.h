#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <vector>

// Times from starting the executable, as a user starts it, to its tray icon embedded and
// viewable in the XEmbed tray that the caller runs (TrayHost). The first start only warms the
// caches and is not counted.
namespace StartToTray {
// Milliseconds of each counted start; empty when an icon did not appear within 10 s.
std::vector<double> measure(const QString& executable, int starts,
                            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
} // namespace StartToTray
