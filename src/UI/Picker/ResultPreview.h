#pragma once

#include <QString>

// The one-line preview of a prompt's or a skill's text that the picker's cards and the library's
// rows show: line feeds become spaces, and a text of 111 characters or more (as the user sees
// them) is cut to its first 107 followed by "...". Reads only as much of the text as it shows.
namespace ResultPreview {

inline constexpr int longestWhole = 110;
inline constexpr int keptWhenCut = 107;

QString text(const QString& itemText);

} // namespace ResultPreview
