#pragma once

#include <QString>

// The one-paragraph preview of an item's text that result and library rows show: every line feed
// becomes a space, and a text of 111 characters or more (as the user sees them: grapheme
// clusters) is cut to its first 107 and "..." added, so a preview never exceeds 110.
namespace PreviewText {

constexpr int longest = 110;
constexpr int kept = 107;

QString of(const QString& text);

} // namespace PreviewText
