#!/usr/bin/env bash
# The harness leaves nothing behind: run it on a build directory of one test that records its
# HOME, and that HOME must be gone once the harness has returned.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/build"
cat >"$work/build/CTestTestfile.cmake" <<CMAKE
add_test(record-home sh -c "echo \\"\\\$HOME\\" > '$work/home'")
CMAKE
if ! "$here/run-tests.sh" "$work/build" >"$work/log" 2>&1; then
  cat "$work/log" >&2
  echo "the harness failed on a build directory of one passing test" >&2
  exit 1
fi
home=$(cat "$work/home" 2>/dev/null || true)
case "$home" in
  /*) ;;
  *) echo "the recording test did not run" >&2; exit 1 ;;
esac
if [ -e "$home" ]; then
  echo "the harness left its temporary HOME behind: $home" >&2
  exit 1
fi
echo "the harness removed its temporary HOME"
