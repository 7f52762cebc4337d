#pragma once

#include <QIcon>
#include <QString>

// The application's installed icon, named in the desktop's icon theme (hicolor). The prefix the
// executable runs from is searched too, so a prefix outside $XDG_DATA_DIRS (or the build tree)
// still finds its own icon.
namespace ApplicationIcon {
QIcon load(const QString& iconsDirectory);
} // namespace ApplicationIcon
