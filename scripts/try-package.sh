#!/usr/bin/env bash
# Tries the Debian package on a fresh Debian 12, as a user would get it: makes a minimal Debian 12
# folder with debootstrap, installs the package there with apt (its dependencies come from the
# Debian registry; recommended packages left out, so the declared dependencies alone must do),
# starts the installed app from its menu entry under Xvfb with an XEmbed tray and waits for its
# tray icon, then removes the package and checks that nothing of it is left in /usr.
#
#   scripts/try-package.sh [BUILD_DIR | PACKAGE.deb]     (default: build; cpack runs there)
#
# A developer tool, not part of CI: it needs root and the Debian registry, and takes minutes.
# The debootstrapped base is kept between runs in $KESTAVINE_DEBIAN_BASE (default
# /var/cache/kestavine/debian12-minbase); every run works on a fresh copy of it. The mirror is
# the one this machine's apt sources name for Debian 12 ($KESTAVINE_DEBIAN_MIRROR overrides it).
set -euo pipefail
root_dir=$(cd "$(dirname "$0")/.." && pwd)
suite=bookworm
app_id=com.kestavine.Kestavine

if [ "$(id -u)" -ne 0 ]; then
  echo "try-package: needs root (debootstrap and chroot)" >&2
  exit 1
fi
for tool in debootstrap chroot dpkg-deb findmnt; do
  command -v "$tool" >/dev/null || { echo "try-package: $tool is missing" >&2; exit 1; }
done

# The package: given, or made by cpack in the build directory.
target=${1:-$root_dir/build}
if [ -f "$target" ]; then
  deb=$(cd "$(dirname "$target")" && pwd)/$(basename "$target")
else
  build=$(cd "$target" && pwd)
  cmake --build "$build" --target kestavine kestavine_icons
  (cd "$build" && cpack -G DEB >/dev/null)
  deb=$(ls -t "$build"/kestavine_*.deb | head -n1)
fi
echo "try-package: package $deb"

# The Debian 12 mirror of this machine's apt sources (deb822 files, then one-line lists).
debian_mirror() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v suite="$suite" '
      function flush() {
        if (!found && enabled != "no" && (" " types " ") ~ / deb / && (" " suites " ") ~ (" " suite " ") && uris != "") {
          split(uris, u, " "); print u[1]; found = 1
        }
        types = suites = uris = enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      { key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, ""); value = $0
        if (key == "types") types = value; else if (key == "suites") suites = value
        else if (key == "uris") uris = value; else if (key == "enabled") enabled = tolower(value) }
      END { flush() }' "$f"
  done
  { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
    sed -e 's/#.*//' -e 's/\[[^]]*\]//' | awk -v suite="$suite" '$1 == "deb" && $3 == suite { print $2 }'
}
mirror=${KESTAVINE_DEBIAN_MIRROR:-$(debian_mirror | head -n1)}
if [ -z "$mirror" ]; then
  echo "try-package: no Debian $suite mirror in the apt sources; set KESTAVINE_DEBIAN_MIRROR" >&2
  exit 1
fi

base=${KESTAVINE_DEBIAN_BASE:-/var/cache/kestavine/debian12-minbase}
if [ ! -x "$base/usr/bin/apt-get" ]; then
  echo "try-package: debootstrap $suite (minbase) into $base"
  rm -rf "$base.tmp"
  mkdir -p "$(dirname "$base")"
  debootstrap --variant=minbase "$suite" "$base.tmp" "$mirror" >/dev/null
  rm -rf "$base"
  mv "$base.tmp" "$base"
fi

work=$(mktemp -d /var/tmp/kestavine-try.XXXXXX)
root=$work/root
cleanup() {
  local m
  for m in dev/pts dev/shm proc sys run; do
    mountpoint -q "$root/$m" 2>/dev/null && { umount "$root/$m" || umount -l "$root/$m"; }
  done
  # Never delete through a mount that is still there.
  if [ -z "$(findmnt -rn -o TARGET | grep -F "$root/" || true)" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT
echo "try-package: a fresh copy of the base in $root"
cp -a "$base/." "$root/"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# No service starts inside the folder.
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc"
mount -t sysfs -o ro sysfs "$root/sys"
mount -t tmpfs tmpfs "$root/run"
mkdir -p "$root/dev/pts" "$root/dev/shm"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
cp "$deb" "$root/tmp/"

inside() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

inside apt-get update -q >/dev/null
inside sh -c 'find /usr -xdev | sort > /root/usr-before'

echo "try-package: apt installs the package and its dependencies (no recommended packages)"
inside apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" > "$work/install.log"
grep -E "^(Need to get|After this operation)" "$work/install.log" | sed 's/^/try-package:   /'
echo "try-package:   $(grep -c '^Setting up' "$work/install.log") packages set up"
inside dpkg -L kestavine > "$work/files"

# Everything the installed program loads, linked or opened at run time, is there.
inside sh -c '
  set -e
  lib=$(dirname "$(find /usr/lib -name libQt6Core.so.6 | head -n1)")
  for f in /usr/bin/kestavine "$lib/qt6/plugins/platforms/libqxcb.so" "$lib/qt6/plugins/iconengines/libqsvgicon.so"; do
    [ -e "$f" ] || { echo "missing: $f"; exit 1; }
    if ldd "$f" | grep "not found"; then echo "unresolved libraries of $f"; exit 1; fi
  done
  [ -e "$lib/libsecret-1.so.0" ] || { echo "missing: libsecret-1.so.0 (opened by QtKeychain)"; exit 1; }
  [ -x /usr/libexec/at-spi-bus-launcher ] || { echo "missing: the accessibility bus (at-spi2-core)"; exit 1; }
  command -v xdg-open >/dev/null || { echo "missing: xdg-open"; exit 1; }
'
echo "try-package: every library and plugin the app loads is installed"

echo "try-package: tools for the try (not the package's): Xvfb, trayer, X11 utilities, gio, a session bus"
tools="xvfb xauth trayer x11-utils xdotool libglib2.0-bin dbus"
inside apt-get install -y -q --no-install-recommends $tools >/dev/null

cat > "$root/tmp/try-desktop.sh" <<'EOF'
#!/bin/sh
# Inside Xvfb and a session bus: a tray, then the app started from its menu entry, as a menu does.
set -eu
export XDG_RUNTIME_DIR=$(mktemp -d)
trayer --edge top --align right --widthtype request --height 24 --SetDockType true &
tray=$!
i=0
until xdotool search --classname '^trayer$' >/dev/null 2>&1; do
  i=$((i + 1)); [ $i -lt 200 ] || { echo "trayer did not start"; exit 1; }; sleep 0.05
done
# The icon counts once it is viewable inside the tray's window.
in_tray() {
  w=$1
  xwininfo -id "$w" | grep -q "Map State: IsViewable" || return 1
  for _ in 1 2 3 4 5 6 7 8; do
    w=$(xwininfo -children -id "$w" | awk '/Parent window id:/ { print $4 }')
    [ -n "$w" ] || return 1
    xwininfo -id "$w" | grep -q "(the root window)" && return 1
    xprop -id "$w" WM_CLASS 2>/dev/null | grep -q '"trayer"' && return 0
  done
  return 1
}
start=$(date +%s%N)
gio launch /usr/share/applications/com.kestavine.Kestavine.desktop
# The app's own icon window (the tray wraps it in a window of its own with the same class).
icon=""
i=0
while [ -z "$icon" ]; do
  for w in $(xdotool search --classname '^kestavine$' 2>/dev/null); do
    pid=$(xprop -id "$w" _NET_WM_PID 2>/dev/null | awk '{ print $3 }')
    [ -n "$pid" ] && [ "$pid" != "$tray" ] || continue
    if in_tray "$w"; then icon=$w; break; fi
  done
  [ -n "$icon" ] && break
  i=$((i + 1)); [ $i -lt 1000 ] || { echo "no tray icon within 20 s"; exit 1; }; sleep 0.02
done
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$(readlink "/proc/$pid/exe")" = /usr/bin/kestavine ] || { echo "the icon's process is not /usr/bin/kestavine"; exit 1; }
echo "tray icon $icon of process $pid shown $elapsed ms after the menu started it (polled in a shell)"
named=no
for w in $(xdotool search --pid "$pid" 2>/dev/null); do
  xprop -id "$w" _NET_WM_ICON 2>/dev/null | grep -q "Icon (" && named=yes
done
[ "$named" = yes ] || { echo "no window of the app carries the installed icon"; exit 1; }
echo "its windows carry the installed icon"
kill "$pid"
i=0
while kill -0 "$pid" 2>/dev/null; do i=$((i + 1)); [ $i -lt 250 ] || { echo "the app did not quit"; exit 1; }; sleep 0.02; done
kill "$tray"
EOF
chmod 755 "$root/tmp/try-desktop.sh"
echo "try-package: starting the installed app from its menu entry"
inside xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" dbus-run-session -- /tmp/try-desktop.sh |
  sed 's/^/try-package:   /'

echo "try-package: removing the package"
inside apt-get purge -y -q kestavine >/dev/null
left=$(while read -r f; do inside test -f "$f" </dev/null && echo "$f"; done < "$work/files" || true)
named=$(inside find /usr -xdev -iname '*kestavine*' || true)
if [ -n "$left$named" ]; then
  echo "try-package: left behind after removal:" >&2
  printf '%s\n' $left $named | sort -u >&2
  exit 1
fi
echo "try-package:   none of its $(grep -c . "$work/files") paths is left, and nothing in /usr names it"

# Then the tools and every dependency apt brought in: /usr as before, but for what Debian's own
# packages leave (reported, not counted against the package).
inside apt-get purge -y -q $tools >/dev/null
inside apt-get autoremove --purge -y -q >/dev/null
inside sh -c 'find /usr -xdev | sort > /root/usr-after'
extra=$(inside comm -13 /root/usr-before /root/usr-after || true)
if [ -n "$extra" ]; then
  echo "try-package:   with its dependencies removed too, $(printf '%s\n' "$extra" | grep -c .) paths remain that Debian packages left:"
  printf '%s\n' "$extra" | sed 's/^/try-package:     /'
else
  echo "try-package:   with its dependencies removed too, /usr is as it was before"
fi

echo "try-package: package $(basename "$deb"): $(stat -c %s "$deb") bytes, Installed-Size $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "try-package: passed"
