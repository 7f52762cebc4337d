#!/usr/bin/env bash
# Starts or stops the cloud emulators for one test run (a ctest fixture). Each emulator that
# came up leaves "<name>.ready" in $KESTAVINE_EMULATOR_STATE, each that did not "<name>.missing"
# with the reason; tests skip (or, with KESTAVINE_REQUIRE_EMULATORS=1, fail) when theirs is
# missing, and the harness names them at the end of the run.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
state=${KESTAVINE_EMULATOR_STATE:?run through tests/harness/run-tests.sh}
require=${KESTAVINE_REQUIRE_EMULATORS:-0}
mkdir -p "$state"

hostport() { local v=$1; echo "${v#*:}"; }

wait_http() { # url pattern seconds
  local url=$1 pattern=$2 seconds=$3
  for _ in $(seq $((seconds * 10))); do
    if curl -fsS --max-time 1 "$url" 2>/dev/null | grep -q "$pattern"; then return 0; fi
    sleep 0.1
  done
  return 1
}

wait_function() { # url seconds: any answer but "not found" means the function is loaded
  local code
  for _ in $(seq $(($2 * 10))); do
    code=$(curl -s -o /dev/null -w '%{http_code}' --max-time 1 -X POST -H 'Content-Type: application/json' -d '{"data":{}}' "$1" 2>/dev/null)
    case "$code" in 000|404) sleep 0.1 ;; *) return 0 ;; esac
  done
  return 1
}

missing() { # reason emulator...
  local reason=$1
  shift
  for name in "$@"; do printf '%s\n' "$reason" >"$state/$name.missing"; done
  echo "emulators: $reason" >&2
  if [ "$require" = 1 ]; then exit 1; fi
}

# The last line of a log, for a reason that outlives the run's temporary HOME.
last_line() { tail -n 5 "$1" 2>/dev/null | grep -v '^[[:space:]]*$' | tail -n 1; }

node_major() { node -e 'console.log(process.versions.node.split(".")[0])' 2>/dev/null || echo 0; }

start_firestore() {
  local jar
  jar=$(dpkg -L google-cloud-cli-firestore-emulator 2>/dev/null | grep 'cloud-firestore-emulator.*\.jar$' | head -n 1)
  if [ -z "$jar" ] || [ ! -f "$jar" ]; then
    missing "the Firestore emulator is not installed: it is the Google Cloud CLI's Debian package google-cloud-cli-firestore-emulator, from Google's own package repository, not Debian's (see README)" firestore
    return
  fi
  local port; port=$(hostport "$KESTAVINE_FIRESTORE_EMULATOR_HOST")
  # setsid -f: the emulator is detached from ctest's output pipes and gets a process group.
  setsid -f sh -c 'echo $$ >"$0"; exec "$@"' "$state/firestore.pid" \
    java -cp "$jar" com.google.cloud.datastore.emulator.firestore.CloudFirestore \
    --host 127.0.0.1 --port "$port" --project_id demo-test --single_project_mode true \
    --rules "$root/tests/fixtures/firestore.rules" >"$state/firestore.log" 2>&1 </dev/null
  if wait_http "http://127.0.0.1:$port/" Ok 60; then touch "$state/firestore.ready"
  else missing "the Firestore emulator did not start: $(last_line "$state/firestore.log")" firestore; fi
}

start_firebase() {
  local tools functions firebase
  tools=$("$here/node-packages.sh" firebase-tools)
  functions=$("$here/node-packages.sh" test-functions)
  firebase=$tools/node_modules/.bin/firebase
  local major
  major=$(node_major)
  if [ "$major" -lt 18 ]; then
    missing "Node.js 18 or later is not installed (the Authentication and Functions emulators run on it): run scripts/setup.sh" auth functions
    return
  fi
  if [ ! -x "$firebase" ] || [ ! -d "$functions/node_modules" ]; then
    missing "firebase-tools and the test function's packages are not installed: run scripts/setup.sh (it needs the npm registry)" auth functions
    return
  fi
  local work="$state/firebase"
  mkdir -p "$work"
  cp -r "$root/tests/fixtures/functions" "$work/functions"
  rm -rf "$work/functions/node_modules"
  ln -s "$functions/node_modules" "$work/functions/node_modules"
  # The function runs on this machine's Node.js, whichever supported release it is.
  (cd "$work/functions" && node -e 'const fs = require("fs"); const p = JSON.parse(fs.readFileSync("package.json"));
    p.engines = { node: process.versions.node.split(".")[0] }; fs.writeFileSync("package.json", JSON.stringify(p, null, 2));')
  local auth_port fn_port
  auth_port=$(hostport "$KESTAVINE_AUTH_EMULATOR_HOST")
  fn_port=$(hostport "$KESTAVINE_FUNCTIONS_EMULATOR_HOST")
  cat >"$work/firebase.json" <<JSON
{
  "functions": { "source": "functions" },
  "emulators": {
    "auth": { "host": "127.0.0.1", "port": $auth_port },
    "functions": { "host": "127.0.0.1", "port": $fn_port },
    "hub": { "host": "127.0.0.1", "port": 4400 },
    "logging": { "host": "127.0.0.1", "port": 4500 },
    "ui": { "enabled": false },
    "singleProjectMode": true
  }
}
JSON
  (cd "$work" && FIREBASE_CLI_DISABLE_UPDATE_CHECK=true setsid -f sh -c 'echo $$ >"$0"; exec "$@"' \
    "$state/firebase.pid" "$firebase" emulators:start --only auth,functions --project demo-test \
    >"$state/firebase.log" 2>&1 </dev/null)
  if wait_http "http://127.0.0.1:$auth_port/" 'ready' 120; then touch "$state/auth.ready"
  else missing "the Authentication emulator did not start: $(last_line "$state/firebase.log")" auth; fi
  if wait_function "http://127.0.0.1:$fn_port/demo-test/us-central1/optimizePrompt" 60; then
    touch "$state/functions.ready"
  else missing "the Functions emulator did not load optimizePrompt: $(last_line "$state/firebase.log")" functions; fi
}

stop_all() {
  for name in firestore firebase; do
    if [ -f "$state/$name.pid" ]; then
      pid=$(cat "$state/$name.pid")
      kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
      rm -f "$state/$name.pid"
    fi
  done
  rm -f "$state"/*.ready
}

case "${1:-}" in
  start)
    start_firestore </dev/null &
    start_firebase </dev/null &
    wait
    ls "$state"/*.ready 2>/dev/null | sed 's|.*/|emulators: up: |'
    ;;
  stop) stop_all ;;
  *) echo "usage: emulators.sh start|stop" >&2; exit 2 ;;
esac
exit 0
