#pragma once

// The points of the search rankings, in one place. A field earns its points when its lowercased
// text holds the needle; a title that begins with the needle also holds it, so it earns both.
namespace RankingWeights {
inline constexpr int titleBeginsWith = 100;
inline constexpr int titleContains = 50;
inline constexpr int text = 20;
inline constexpr int categoryName = 10;   // prompts
inline constexpr int sourceFilename = 30; // skills
// A match that is not recently used loses the count of recent ids plus this.
inline constexpr int notRecentPenalty = 10;
} // namespace RankingWeights
