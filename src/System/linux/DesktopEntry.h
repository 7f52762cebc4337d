#pragma once

#include <QString>

// Helpers for the desktop entries the app writes (autostart, URL scheme handler).
namespace DesktopEntry {
// The application id: the name of the installed desktop entry and of the installed icon.
inline constexpr const char* applicationID = "com.kestavine.Kestavine";

// `program` as one quoted argument of an Exec value: ", `, $ and \ take a backslash inside the
// quotes, then the file format's string escapes apply and a literal % is written %%, so no path
// can change the command.
QString execArgument(const QString& program);
} // namespace DesktopEntry
