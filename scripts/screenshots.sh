#!/usr/bin/env bash
# Makes the README's pictures, docs/screenshots/*.png, from the real views holding the demo
# library (tools/localcloud/demo-library.json) in the light palette: builds the picture program
# when needed, runs it on Qt's offscreen platform (no display, no network, nothing of yours
# read), and shrinks each picture to a palette of colours with pngquant. Run it when a view
# changes, and commit the pictures.
#
#   scripts/screenshots.sh [DIRECTORY]   (default: docs/screenshots)
# KESTAVINE_BUILD_DIR names another build directory.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTAVINE_BUILD_DIR:-$root/build}
out=${1:-$root/docs/screenshots}

if ! command -v pngquant >/dev/null; then
  echo "screenshots: pngquant is missing (scripts/setup.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target kestavine_screenshots >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/raw" "$out"
mkdir -m 0700 "$work/runtime"
# A home of its own, so the fonts and settings are the machine's, not the user's.
env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 LC_ALL=C.UTF-8 \
  "$build/tools/screenshots/kestavine_screenshots" --library "$root/tools/localcloud/demo-library.json" "$work/raw" >/dev/null

rm -f "$out"/*.png
for picture in "$work/raw"/*.png; do
  name=$(basename "$picture")
  pngquant --speed 1 --strip --output "$out/$name" -- "$picture"
  echo "screenshots: $out/$name ($(stat -c %s "$out/$name") bytes)"
done
