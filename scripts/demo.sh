#!/usr/bin/env bash
# Runs Kestavine on its demo: builds what is missing, starts tools/localcloud (a local stand-in
# for Google's sign-in and the Firebase services, on 127.0.0.1) with the demo library, and starts
# the app with a demo configuration of its own whose endpoints point there. The demo keeps
# everything apart from a real Kestavine: its own configuration, preferences and recents under
# ${XDG_DATA_HOME:-~/.local/share}/kestavine-demo, its own keyring entry ("Kestavine Demo"), its own
# single-instance socket. Sign in as the demo user through the browser, then press Shift+Super+P
# in any text field.
#
#   scripts/demo.sh           build if needed and run; Ctrl+C (or Quit in the panel) stops both
#   scripts/demo.sh --clean   remove the demo's files, its keyring entry and its sign-in handler
# KESTAVINE_BUILD_DIR names another build directory; KESTAVINE_DEMO_LIBRARY another library
# (localcloud's seed format, tools/localcloud/demo-library.json) for the tests and benchmarks.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTAVINE_BUILD_DIR:-$root/build}
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
demo=$data_home/kestavine-demo
scheme=com.googleusercontent.apps.kestavine-local
handler=com.kestavine.Kestavine-demo.desktop
keyring_service="Kestavine Demo"

set_default_handler() {
  # The association for the demo's sign-in scheme only, in the user's mimeapps.list.
  if command -v xdg-mime >/dev/null; then
    xdg-mime default "$handler" "x-scheme-handler/$scheme" || true
  elif command -v gio >/dev/null; then
    gio mime "x-scheme-handler/$scheme" "$handler" >/dev/null || true
  else
    echo "demo: neither xdg-mime nor gio is installed; the browser may not find the demo's sign-in handler" >&2
  fi
}

if [ "${1:-}" = "--clean" ]; then
  rm -rf "$demo"
  rm -f "$data_home/applications/$handler"
  if command -v secret-tool >/dev/null; then secret-tool clear server "$keyring_service" user kestavine.oauthSession || true; fi
  echo "demo: removed $demo, the sign-in handler and the demo's keyring entry"
  exit 0
fi

# Build what is missing (a no-op when the build is up to date).
if [ ! -f "$build/CMakeCache.txt" ]; then
  if ! cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null; then
    echo "demo: configuring failed; installing what the build needs (scripts/setup.sh)" >&2
    bash "$root/scripts/setup.sh"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
fi
cmake --build "$build" --target kestavine localcloud >/dev/null
app=$build/src/kestavine
cloud=$build/tools/localcloud/localcloud

mkdir -p "$demo/config/kestavine" "$demo/data" "$demo/runtime" "$data_home/applications"
chmod 700 "$demo" "$demo/runtime"

# localcloud on a free port of 127.0.0.1; it prints the port it took.
library=${KESTAVINE_DEMO_LIBRARY:-$root/tools/localcloud/demo-library.json}
coproc CLOUD { exec "$cloud" --port 0 --firestore-seed "$library" 2>"$demo/localcloud.log"; }
cloud_pid=$CLOUD_PID
app_pid=""
stop() {
  trap - EXIT INT TERM
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; fi
  kill "$cloud_pid" 2>/dev/null || true
  wait "$cloud_pid" 2>/dev/null || true
  echo "demo: stopped"
}
trap stop EXIT INT TERM
read -r -t 10 line <&"${CLOUD[0]}" || { echo "demo: localcloud did not start (see $demo/localcloud.log)" >&2; exit 1; }
port=${line##*:}
base="http://127.0.0.1:$port"

# The demo's configuration: cloud values the local stand-in accepts, its addresses, its keyring entry.
cat >"$demo/config/kestavine/FirebaseConfig.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>API_KEY</key><string>demo-api-key</string>
	<key>PROJECT_ID</key><string>demo</string>
	<key>GCM_SENDER_ID</key><string>000000000000</string>
	<key>GOOGLE_APP_ID</key><string>1:000000000000:ios:demo</string>
	<key>CLIENT_ID</key><string>kestavine-local.apps.googleusercontent.com</string>
	<key>REVERSED_CLIENT_ID</key><string>$scheme</string>
	<key>BUNDLE_ID</key><string>com.kestavine.Kestavine</string>
	<key>STORAGE_BUCKET</key><string>demo.appspot.com</string>
	<key>LOGICAL_LIBRARY_APP_ID</key><string>kestavine-demo</string>
	<key>SUPPORT_EMAIL</key><string>support@example.com</string>
	<key>PUBLIC_SHARE_BASE_URL</key><string>$base/share</string>
	<key>ENDPOINT_AUTHORIZATION</key><string>$base</string>
	<key>ENDPOINT_TOKEN</key><string>$base</string>
	<key>ENDPOINT_IDENTITY</key><string>$base/identitytoolkit.googleapis.com</string>
	<key>ENDPOINT_SECURE_TOKEN</key><string>$base/securetoken.googleapis.com</string>
	<key>ENDPOINT_FIRESTORE</key><string>$base</string>
	<key>ENDPOINT_FUNCTIONS</key><string>$base</string>
	<key>KEYRING_SERVICE</key><string>$keyring_service</string>
</dict>
</plist>
PLIST

# The browser hands the sign-in's redirect to this user's handler of the demo's scheme: a start
# of the app that finds the demo instance's socket.
cat >"$data_home/applications/$handler" <<ENTRY
[Desktop Entry]
Type=Application
Name=Kestavine demo sign-in
NoDisplay=true
Exec=env "XDG_RUNTIME_DIR=$demo/runtime" "$app" %u
MimeType=x-scheme-handler/$scheme;
ENTRY
set_default_handler

# The session bus is found through the runtime directory when its address is not set.
bus=${DBUS_SESSION_BUS_ADDRESS:-unix:path=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/bus}
echo "demo: localcloud at $base (log: $demo/localcloud.log), the demo user is ada@example.com"
env XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data" XDG_RUNTIME_DIR="$demo/runtime" \
  XDG_DATA_DIRS="$data_home:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" DBUS_SESSION_BUS_ADDRESS="$bus" \
  "$app" &
app_pid=$!
echo "demo: Kestavine is running (pid $app_pid, localcloud pid $cloud_pid); Ctrl+C or Quit in its panel stops it"
status=0
wait "$app_pid" || status=$?
app_pid=""
exit $status
