/*
 * Adds the given icon folder to Qt's theme search paths, behind those already there and only once,
 * then looks the icon up by application ID.
 */
#include "System/linux/ApplicationIcon.h"

#include "System/linux/DesktopEntry.h"

#include <QDir>

namespace ApplicationIcon {

QIcon load(const QString& iconsDirectory) {
    const QString folder = QDir::cleanPath(iconsDirectory);
    QStringList paths = QIcon::themeSearchPaths();
    if (!paths.contains(folder)) {
        paths.append(folder);
        QIcon::setThemeSearchPaths(paths);
    }
    return QIcon::fromTheme(QLatin1String(DesktopEntry::applicationID));
}

} // namespace ApplicationIcon
