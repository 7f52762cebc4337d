#pragma once

#include <QtGlobal>

#include <optional>

// The stored shortcuts name keys by macOS virtual key code (the key's position on an ANSI
// keyboard). This maps them to the X11 keysym printed on that key of a US layout.
namespace MacKeyCodeTable {
std::optional<quint32> keysym(quint32 macKeyCode);
} // namespace MacKeyCodeTable
