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

# The tests that skipped because an emulator was missing, and why, as the last lines of the run
# (and in the build directory, for scripts/test.sh to repeat at its end).
summary=$build/skipped-tests.txt
rm -f "$summary"
status=0
(cd "$build" && ctest --output-on-failure --no-tests=error -j "${KESTAVINE_TEST_JOBS:-$(nproc)}" "$@") || status=$?
kill "$wm" 2>/dev/null || true
"$(dirname "$0")/emulators.sh" stop >/dev/null 2>&1 || true

state=$KESTAVINE_EMULATOR_STATE
if [ -s "$state/skipped" ]; then
  {
    echo
    echo "Skipped: these cloud tests did not run, because an emulator they need is missing"
    echo "(.ci/run sets KESTAVINE_REQUIRE_EMULATORS=1, and then they fail instead):"
    sort -u "$state/skipped" | while read -r test emulator; do
      case "$emulator" in
        auth) title=Authentication ;;
        firestore) title=Firestore ;;
        functions) title=Functions ;;
        *) title=$emulator ;;
      esac
      reason=$(cat "$state/$emulator.missing" 2>/dev/null || true)
      echo "  cloud/$test (the $title emulator): ${reason:-it did not run}"
    done
  } | tee "$summary"
fi
exit $status
