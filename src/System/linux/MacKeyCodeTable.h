#pragma once

#include <QtGlobal>

#include <optional>

// The stored shortcuts name keys by macOS virtual key code (the key's position on an ANSI
// keyboard). One table maps them to the X11 keysym printed on that key of a US layout, and back:
// the hot key grabs by it, the shortcut recorder stores by it.
namespace MacKeyCodeTable {
std::optional<quint32> keysym(quint32 macKeyCode);
// The key code of the key that prints `keysym` on its first level; a capital letter counts as
// its small one (Shift gives it). None for a key without a macOS key code.
std::optional<quint32> macKeyCode(quint32 keysym);
} // namespace MacKeyCodeTable
