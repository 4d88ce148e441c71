#!/usr/bin/env bash
# Builds a release of Ruvel POS Desktop: the Debian package and the AppImage, both signed
# with minisign, and latest.json for the self-updater.
#
# Usage: tools/release/make-release.sh --version V --key SECRET_KEY --out DIR
#          [--pubkey PUBLIC_KEY | --binary EXECUTABLE] [--base-url URL] [--notes TEXT]
#          [--endpoint URL] [--no-update-key]
#   --key       minisign secret key file (kept outside the repository)
#   --pubkey    matching public key file: the app is built with it (and --endpoint) in
#               build-release/; needed unless --binary names an executable built already
#   --binary    use this executable as it is; its --version must report VERSION and an
#               update key (the one in --pubkey, when that is given too)
#   --no-update-key  release a binary that has no update key: the installed app will refuse
#               every self-update. Without this flag such a binary is refused.
#   --base-url  where the files will be served (default: the endpoint's directory)
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
here=$repo/tools/release

version="" key="" out="" pubkey="" binary="" base_url="" notes="" no_update_key=0
endpoint="https://store.ruvel.id/desktop-updates/latest.json"
while [ $# -gt 0 ]; do
  case "$1" in
    --version) version=$2; shift 2 ;;
    --key) key=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    --pubkey) pubkey=$2; shift 2 ;;
    --binary) binary=$2; shift 2 ;;
    --base-url) base_url=$2; shift 2 ;;
    --notes) notes=$2; shift 2 ;;
    --endpoint) endpoint=$2; shift 2 ;;
    --no-update-key) no_update_key=1; shift ;;
    *) echo "make-release: unknown option $1" >&2; exit 2 ;;
  esac
done
die() { echo "make-release: $*" >&2; exit 1; }
[ -n "$version" ] && [ -n "$key" ] && [ -n "$out" ] || die "--version, --key and --out are required"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+(-[0-9A-Za-z.-]+)?$ ]] || die "not a semantic version: $version"
[ -f "$key" ] || die "no secret key at $key"
[[ $endpoint == https://* ]] || die "the update endpoint must be an https address"
[ -n "$base_url" ] || base_url=${endpoint%/*}
command -v minisign >/dev/null || die "minisign is not installed"
command -v mksquashfs >/dev/null || die "mksquashfs (squashfs-tools) is not installed"

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -z "$binary" ]; then
  [ -n "$pubkey" ] && [ -f "$pubkey" ] || die "give --pubkey (to build the app) or --binary"
  cmake -S "$repo" -B "$repo/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DRUVEL_AUTOMATION=OFF -DRUVEL_DEMO_START=OFF -DRUVEL_BUILD_TESTS=OFF -DRUVEL_BUILD_BENCH=OFF \
    -DRUVEL_VERSION="$version" -DRUVEL_UPDATE_ENDPOINT="$endpoint" -DRUVEL_UPDATE_PUBKEY="$(base64 -w0 "$pubkey")" >/dev/null
  cmake --build "$repo/build-release" -j2 --target ruvel-pos-desktop
  binary=$repo/build-release/ruvel-pos-desktop
  # A release never pre-fills the demo shop, whatever an old build cache says.
  report=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$binary" --version 2>/dev/null || true)
  grep -qx 'demo start: off' <<<"$report" || die "$binary was built to take the demo start values"
fi
[ -x "$binary" ] || die "no executable at $binary"
"$here/check-binary.sh" "$binary" "$version" "$pubkey" "$no_update_key" || exit 1
# Packages ship the executable without debugging symbols.
install -m 755 "$binary" "$work/ruvel-pos-desktop"
if head -c 4 "$binary" | grep -q ELF; then strip --strip-unneeded "$work/ruvel-pos-desktop"; fi
binary=$work/ruvel-pos-desktop

# RUVEL_APPIMAGE_RUNTIME names a runtime built already (the test build has one).
runtime=${RUVEL_APPIMAGE_RUNTIME:-}
if [ -z "$runtime" ]; then
  cmake -S "$repo/appimage-runtime" -B "$repo/build-release/appimage-runtime" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$repo/build-release/appimage-runtime" -j2 >/dev/null
  runtime=$repo/build-release/appimage-runtime/ruvel-appimage-runtime
fi
[ -x "$runtime" ] || die "no AppImage runtime at $runtime"

icon=$repo/assets/public/icon.svg
appimage=$out/ruvel-pos-desktop_${version}_x86_64.AppImage
deb=$out/ruvel-pos-desktop_${version}_amd64.deb
"$here/build-appimage.sh" "$runtime" "$binary" "$icon" "$work" "$appimage"
"$here/build-deb.sh" "$version" "$binary" "$icon" "$work" "$deb"
"$here/sign-file.sh" "$key" "$version" "$appimage"
"$here/sign-file.sh" "$key" "$version" "$deb"
"$here/write-manifest.sh" "$version" "$notes" "$base_url" "$appimage" "$out/latest.json"
echo "make-release: $appimage"
echo "make-release: $deb"
echo "make-release: $out/latest.json"
