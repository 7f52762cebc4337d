#pragma once

#include <QString>

// Registers the executable as the handler of a URL scheme for this user: a desktop entry in
// $XDG_DATA_HOME/applications and the x-scheme-handler association in $XDG_CONFIG_HOME/mimeapps.list.
namespace URLSchemeRegistration {
inline constexpr const char* desktopFileName = "com.kestavine.Kestavine-callback.desktop";

// A scheme is RFC 3986's letter followed by letters, digits, "+", "-" and ".".
bool isValidScheme(const QString& scheme);
// False when the scheme is not valid or a file could not be written.
bool registerScheme(const QString& scheme, const QString& executablePath);
// The Exec value that starts `executablePath` with the URL, quoted as desktop entries require.
QString execLine(const QString& executablePath);
} // namespace URLSchemeRegistration
