#!/usr/bin/env bash
# Installs what building and testing Kestavine needs on Debian 12. Idempotent: only missing
# packages are installed. Run as root or through sudo.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-httpserver-dev qt6-websockets-dev
  libxkbcommon-dev  # Qt's CMake package looks for it, and says so when it is missing
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0 libplist-dev libsimdjson-dev
  libatspi2.0-dev libglib2.0-dev
  libxcb1-dev libxcb-keysyms1-dev libxcb-xtest0-dev libxcb-xinput-dev libxcb-ewmh-dev libxcb-icccm4-dev
  libx11-dev libx11-xcb-dev libxtst-dev
  libbenchmark-dev bootstrap-icons
  # test harness
  curl xvfb xauth openbox trayer x11-utils xdotool dbus dbus-x11 at-spi2-core gnome-keyring libsecret-tools
  desktop-file-utils iproute2 util-linux python3 python3-gi gir1.2-gtk-3.0 gir1.2-atspi-2.0
  fonts-dejavu-core fonts-noto-color-emoji
  # the README's pictures (scripts/screenshots.sh)
  pngquant
  # third-party delivery targets of the system tests: a browser, a GTK 4 editor, a VTE terminal
  firefox-esr gnome-text-editor xfce4-terminal gir1.2-gtk-4.0
  # cloud emulators (the Firestore one is not in Debian: see README)
  openjdk-17-jre-headless nodejs
)
# Debian's npm, unless the machine's Node.js brings its own (another distribution's nodejs
# package includes npm and conflicts with Debian's).
if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
else
  echo "setup: every Debian package is present"
fi

# The Firebase emulators and the test function's packages, from the npm registry, into a cache
# outside the clone, once per lock file. The pinned releases run on Debian 12's Node.js 18 and on
# Node.js 20 and 22.
root=$(cd "$(dirname "$0")/.." && pwd)
if ! node -e 'process.exit(+process.versions.node.split(".")[0] >= 18 ? 0 : 1)' 2>/dev/null; then
  echo "setup: Node.js 18 or later is needed for the Firebase emulators; their tests will not run" >&2
else
  for entry in firebase-tools:tools/emulators test-functions:tests/fixtures/functions; do
    name=${entry%%:*}
    target=$(bash "$root/tests/harness/node-packages.sh" "$name")
    if [ ! -d "$target/node_modules" ]; then
      echo "setup: installing the $name node packages into $target"
      rm -rf "$target.tmp"
      mkdir -p "$target.tmp"
      cp "$root/${entry#*:}/package.json" "$root/${entry#*:}/package-lock.json" "$target.tmp/"
      (cd "$target.tmp" && npm ci --no-audit --no-fund --loglevel=error)
      rm -rf "$target"
      mv "$target.tmp" "$target"
    fi
  done
fi

if ! dpkg -L google-cloud-cli-firestore-emulator 2>/dev/null | grep -q 'cloud-firestore-emulator.*\.jar$'; then
  echo "setup: the Firestore emulator is not installed, so its tests will skip (and .ci/run fails): it is the" \
    "Google Cloud CLI's Debian package google-cloud-cli-firestore-emulator, from Google's own package" \
    "repository (see README)" >&2
fi
