#pragma once

#include <cstddef>

// How the process asks glibc's allocator for memory. Blocks of at least `largeBlockBytes` (a page
// of a list answer, its parsed form) come from the system and go back to it when freed. Left to
// itself glibc raises that threshold once such a block is freed, so that every later refresh
// leaves its answers in the heap and the resident memory grows from refresh to refresh.
namespace AllocatorTuning {
inline constexpr std::size_t largeBlockBytes = 256 * 1024;
// Called once, first thing in main().
void apply();
} // namespace AllocatorTuning
