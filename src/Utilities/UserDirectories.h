#pragma once

#include <QString>

namespace UserDirectories {
// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute (the XDG rule).
QString configHome();
} // namespace UserDirectories
