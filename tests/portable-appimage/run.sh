#!/usr/bin/env bash
# Opt-in: the AppImage of the real app starts and shows its sign-in screen on a minimal
# Debian 12 root that has no WebKitGTK, libsecret or libcurl: debootstrap --variant=minbase
# from this machine's Debian mirror, plus Xvfb, a session bus and the libraries the AppImage
# leaves to the system by convention (C library, graphics and font stack, see
# tools/release/appimage-excludelist). Needs root, network to the mirror and ~10 minutes.
#
# Usage: tests/portable-appimage/run.sh [--appimage FILE] [--root DIR] [--out DIR]
#   --appimage  the AppImage to try (default: a release of $BUILD_DIR/ruvel-pos-desktop)
#   --root      where the minimal root lives; an existing one is reused (default
#               /var/tmp/ruvel-portable-root; remove it to start from scratch)
#   --out       where the screenshot and logs go (default: a new temporary directory)
# MIRROR=URL overrides the mirror found in /etc/apt/sources.list*.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$repo/${BUILD_DIR:-build}
appimage="" root=/var/tmp/ruvel-portable-root out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --appimage) appimage=$(realpath "$2"); shift 2 ;;
    --root) root=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { printf '\n=== %s\n' "$*"; }
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot)"
for tool in debootstrap unsquashfs readelf convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
out=${out:-$(mktemp -d /tmp/ruvel-portable.XXXXXX)}
mkdir -p "$out"
work=$(mktemp -d)
mounted=()
cleanup() {
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "$appimage" ]; then
  step "Release of $build/ruvel-pos-desktop (throwaway key, no update key)"
  [ -x "$build/ruvel-pos-desktop" ] || fail "no $build/ruvel-pos-desktop: run make build"
  minisign -G -W -f -p "$work/k.pub" -s "$work/k.key" >/dev/null
  version=$("$build/ruvel-pos-desktop" --version | head -n 1 | cut -d' ' -f2)
  runtime=$(find "$build" -name ruvel-appimage-runtime -type f -perm -u+x | head -n 1)
  RUVEL_APPIMAGE_RUNTIME=$runtime "$repo/tools/release/make-release.sh" --version "$version" \
    --key "$work/k.key" --binary "$build/ruvel-pos-desktop" --no-update-key --out "$work/release" \
    >/dev/null
  appimage=$work/release/ruvel-pos-desktop_${version}_x86_64.AppImage
fi
echo "AppImage: $appimage ($(stat -c %s "$appimage") bytes)"

step "Libraries the AppImage expects from the system"
offset=$("$appimage" --appimage-offset)
unsquashfs -q -d "$work/AppDir" -o "$offset" "$appimage" >/dev/null
mapfile -t system_libs < <(
  find "$work/AppDir" -type f \( -name '*.so*' -o -perm -u+x \) -print0 |
    xargs -0 readelf -d 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u |
    while read -r name; do [ -e "$work/AppDir/usr/lib/$name" ] || echo "$name"; done
)
packages=()
known=$(ldconfig -p)
for name in "${system_libs[@]}"; do
  path=$(awk -v n="$name" '$1 == n && /x86-64/ {print $NF; exit}' <<<"$known")
  [ -n "$path" ] || fail "$name is needed but not on this machine either"
  package=$({ dpkg -S "$(realpath "$path")" "$path" 2>/dev/null || true; } | head -n 1 | cut -d: -f1)
  [ -n "$package" ] || fail "no package owns $path"
  packages+=("$package")
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)
echo "${system_libs[*]}"
echo "packages: ${packages[*]}"

if [ ! -x "$root/usr/bin/apt-get" ]; then
  mirror=${MIRROR:-$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources 2>/dev/null | grep -v '^[[:space:]]*#' |
    grep -oE 'https?://[^ ]+/debian/?( |$)' | head -n 1 | tr -d ' ' || true)}
  [ -n "$mirror" ] || fail "no Debian mirror in /etc/apt/sources.list*: set MIRROR"
  step "Minimal Debian 12 root in $root from $mirror"
  rm -rf "$root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$out/debootstrap.log" 2>&1 ||
    fail "debootstrap failed, see $out/debootstrap.log"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
for m in proc sys dev dev/pts; do
  mount --bind "/$m" "$root/$m"
  mounted=("$root/$m" "${mounted[@]}")
done
step "Xvfb, a session bus and the system libraries into the root"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get update -qq >"$out/apt.log" 2>&1 ||
  fail "apt-get update in the root failed, see $out/apt.log"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
  --no-install-recommends xvfb xauth dbus "${packages[@]}" >>"$out/apt.log" 2>&1 ||
  fail "apt-get install in the root failed, see $out/apt.log"

step "The root has none of what the AppImage brings"
present=$(chroot "$root" dpkg-query -W -f '${Package}\n' |
  grep -E '^(libwebkit2gtk|libjavascriptcoregtk|libsecret|libcurl|libsoup|libgtk-3)' || true)
[ -z "$present" ] || fail "the root has $present"
found=$(find "$root/usr" "$root/lib" -name 'libwebkit2gtk*' -o -name 'libsecret-1*' \
  -o -name 'libcurl*' 2>/dev/null | head -n 3)
[ -z "$found" ] || fail "the root has $found"
echo "no WebKitGTK, libsecret, libcurl, libsoup or GTK in the root"

step "Start the AppImage under Xvfb in the root"
cp "$appimage" "$root/opt/ruvel-pos-desktop.AppImage"
chmod 755 "$root/opt/ruvel-pos-desktop.AppImage"
rm -rf "$root/tmp/ruvel"
cat >"$root/opt/start-app.sh" <<'SESSION'
#!/bin/sh
# Inside the root: Xvfb writes its screen to a file (no screenshot tool needed), the app
# runs in extract-and-run mode (no FUSE in the root).
export HOME=/tmp/ruvel/home XDG_RUNTIME_DIR=/tmp/ruvel/runtime
mkdir -p "$HOME" /tmp/ruvel/screen "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
Xvfb :57 -screen 0 1280x900x24 -nolisten tcp -fbdir /tmp/ruvel/screen >/tmp/ruvel/xvfb.log 2>&1 &
xvfb=$!
sleep 2
DISPLAY=:57 APPIMAGE_EXTRACT_AND_RUN=1 /opt/ruvel-pos-desktop.AppImage >/tmp/ruvel/app.log 2>&1 &
app=$!
sleep "${RUVEL_SETTLE_SECONDS:-40}"
if kill -0 "$app" 2>/dev/null; then echo running >/tmp/ruvel/state; else echo exited >/tmp/ruvel/state; fi
for cmdline in /proc/[0-9]*/cmdline; do tr '\0' ' ' <"$cmdline" 2>/dev/null; echo; done |
  grep -E '^[^ ]*WebKit(Web|Network)Process' >/tmp/ruvel/helpers || true
cp /tmp/ruvel/screen/Xvfb_screen0 /tmp/ruvel/screen.xwd
kill "$app" 2>/dev/null
sleep 2
kill "$xvfb" 2>/dev/null
SESSION
chmod 755 "$root/opt/start-app.sh"
chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  dbus-run-session -- /opt/start-app.sh || true
cp "$root/tmp/ruvel/app.log" "$root/tmp/ruvel/helpers" "$out/"
convert "xwd:$root/tmp/ruvel/screen.xwd" "$out/sign-in.png"
echo "app: $(cat "$root/tmp/ruvel/state"); helper processes:"
sed 's/^/  /' "$out/helpers"
echo "screenshot: $out/sign-in.png; log: $out/app.log"
[ "$(cat "$root/tmp/ruvel/state")" = running ] || fail "the app exited, see $out/app.log"
grep -q WebKitWebProcess "$out/helpers" || fail "no web process started"
grep -q WebKitNetworkProcess "$out/helpers" || fail "no network process started"
# The sign-in card is white on a light page: a blank or black screen has no such pixels.
colours=$(convert "$out/sign-in.png" -format '%k' info:)
[ "$colours" -gt 50 ] || fail "the screen shows $colours colours: nothing was drawn"
echo "PASS: the AppImage runs on the minimal root; look at $out/sign-in.png"
