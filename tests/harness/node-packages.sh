#!/usr/bin/env bash
# Where the node packages of one lock file live in the cache outside the clone: a folder per
# content of package.json and package-lock.json, so worktrees and branches on other pins share
# the cache without taking each other's packages.
#   tests/harness/node-packages.sh firebase-tools|test-functions
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cache=${KESTAVINE_NODE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestavine/node}
case "${1:-}" in
  firebase-tools) dir=$root/tools/emulators ;;
  test-functions) dir=$root/tests/fixtures/functions ;;
  *) echo "usage: node-packages.sh firebase-tools|test-functions" >&2; exit 2 ;;
esac
echo "$cache/$1-$(cat "$dir/package.json" "$dir/package-lock.json" | sha256sum | cut -c1-16)"
