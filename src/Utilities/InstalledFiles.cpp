#include "Utilities/InstalledFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace InstalledFiles {

QString executableDirectory() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // Before the application object exists (or in a process without one).
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString dataDirectory(const QString& executableDirectory) {
    return QDir::cleanPath(executableDirectory + QLatin1Char('/') + QStringLiteral(KESTAVINE_DATADIR_FROM_BINDIR));
}

} // namespace InstalledFiles
