#!/usr/bin/env bash
# The inside of the harness: a display and a session bus exist; start the desktop services the
# tests rely on, then ctest.
set -euo pipefail
build=$1
shift

# Secret Service, unlocked, headless.
eval "$(printf 'kestavine-test' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL

# Accessibility on, so Qt targets started by tests join the AT-SPI tree.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true \
  >/dev/null 2>&1 || true

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
  sleep 0.05
done

# No system tray runs by default: tests that need one start an XEmbed tray (trayer) themselves
# through tests/support/TrayHost and stop it when they end, so the others see a desktop without.

status=0
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "${KESTAVINE_TEST_JOBS:-$(nproc)}" "$@" || status=$?
kill "$wm" 2>/dev/null || true
"$(dirname "$0")/emulators.sh" stop >/dev/null 2>&1 || true
exit $status
