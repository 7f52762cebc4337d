#!/usr/bin/env bash
# Runs ctest for a build directory inside a network namespace of its own, with a fresh HOME,
# Xvfb, openbox, a session bus, an unlocked Secret Service and the AT-SPI bus. Nothing the tests
# or their servers do can leave the machine.
#   tests/harness/run-tests.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: run-tests.sh BUILD_DIR [ctest args]}" && pwd)
shift

# The node packages of the emulators live outside the clone; find them before HOME changes.
export KESTAVINE_NODE_CACHE=${KESTAVINE_NODE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kestavine/node}

if [ "${KESTAVINE_IN_NETNS:-}" != 1 ]; then
  export KESTAVINE_IN_NETNS=1
  if [ "$(id -u)" -eq 0 ]; then
    exec unshare --net -- "$0" "$build" "$@"
  else
    exec unshare -rn -- "$0" "$build" "$@"
  fi
fi

ip link set lo up
export CI=true METADATA_SERVER_DETECTION=none npm_config_offline=true
export NO_PROXY='*' no_proxy='*'
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY

home=$(mktemp -d /tmp/kestavine-test-home.XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
export XDG_RUNTIME_DIR=$home/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY XDG_SESSION_TYPE

export KESTAVINE_HARNESS=1
export KESTAVINE_AUTH_EMULATOR_HOST=127.0.0.1:9099
export KESTAVINE_FUNCTIONS_EMULATOR_HOST=127.0.0.1:5001
export KESTAVINE_FIRESTORE_EMULATOR_HOST=127.0.0.1:8085
export KESTAVINE_EMULATOR_STATE=$home/emulators
export KESTAVINE_BUS_LOG=$build/harness-bus.log
: >"$KESTAVINE_BUS_LOG"

# Not exec: the EXIT trap above must still run and delete the temporary HOME.
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
  dbus-run-session --dbus-daemon="$here/quiet-dbus-daemon" -- "$here/session.sh" "$build" "$@"
