/*
 * Finds the base directory for configuration, falling back to the home directory when the variable
 * is unusable.
 */
#include "Utilities/UserDirectories.h"

#include <QDir>

namespace UserDirectories {
QString configHome() {
    const QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) return QDir::homePath() + QStringLiteral("/.config");
    return base;
}
} // namespace UserDirectories
