#pragma once

#include <QString>

// Where the installed files are: found from the running executable, never from a path fixed at
// build time, so a moved prefix still finds its own files. The build tree keeps the same layout
// around its executable.
namespace InstalledFiles {
// The folder that holds the running executable.
QString executableDirectory();
// The prefix's data directory (share/) as seen from a binary directory.
QString dataDirectory(const QString& executableDirectory = InstalledFiles::executableDirectory());
} // namespace InstalledFiles
