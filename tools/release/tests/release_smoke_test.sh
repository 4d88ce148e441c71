#!/usr/bin/env bash
# Builds a release around a stand-in executable with a throwaway key and checks what comes
# out: signatures verify, the AppImage runs (extract-and-run and, where possible, FUSE)
# with APPIMAGE set, the .deb carries the entry and would install.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

minisign -G -W -f -p "$tmp/test.pub" -s "$tmp/test.key" >/dev/null
cat >"$tmp/stand-in" <<'APP'
#!/bin/sh
if [ "${APPIMAGE+set}" = set ]; then echo "automatic_updates_supported=true APPIMAGE=$APPIMAGE"
else echo "automatic_updates_supported=false"; fi
APP
chmod 755 "$tmp/stand-in"

"$repo/tools/release/make-release.sh" --version 0.1.22 --key "$tmp/test.key" \
  --binary "$tmp/stand-in" --out "$tmp/out" --notes $'Perbaikan "struk"\nbaris dua' \
  --base-url https://127.0.0.1:8443/desktop-updates >/dev/null

appimage=$tmp/out/ruvel-pos-desktop_0.1.22_x86_64.AppImage
deb=$tmp/out/ruvel-pos-desktop_0.1.22_amd64.deb
for f in "$appimage" "$deb"; do
  minisign -V -q -p "$tmp/test.pub" -m "$f" || fail "signature of $f"
  minisign -V -Q -p "$tmp/test.pub" -m "$f" | grep -q $'\tversion:0.1.22$' || fail "signed version of $f"
done

out=$(APPIMAGE_EXTRACT_AND_RUN=1 "$appimage")
[ "$out" = "automatic_updates_supported=true APPIMAGE=$appimage" ] || fail "extract-and-run: $out"
out=$("$appimage" --appimage-extract-and-run)
[ "$out" = "automatic_updates_supported=true APPIMAGE=$appimage" ] || fail "extract flag: $out"
out=$("$appimage")
[ "$out" = "automatic_updates_supported=true APPIMAGE=$appimage" ] || fail "default mode: $out"

[ "$(dpkg-deb -f "$deb" Package)" = ruvel-pos-desktop ] || fail "deb package name"
[ "$(dpkg-deb -f "$deb" Version)" = 0.1.22 ] || fail "deb version"
dpkg-deb -x "$deb" "$tmp/deb-root"
grep -q '^MimeType=x-scheme-handler/ruvelpos;$' \
  "$tmp/deb-root/usr/share/applications/ruvel-pos-desktop.desktop" || fail "deb desktop entry"
[ -f "$tmp/deb-root/usr/share/icons/hicolor/scalable/apps/ruvel-pos-desktop.svg" ] || fail "deb icon"
[ "$(env -u APPIMAGE "$tmp/deb-root/usr/bin/ruvel-pos-desktop")" = "automatic_updates_supported=false" ] ||
  fail "deb binary"
# A dry run checks the package's dependencies against this system without installing it.
if [ "$(id -u)" -eq 0 ]; then dpkg --dry-run -i "$deb" >/dev/null || fail "dpkg cannot install $deb"; fi

node - "$tmp/out/latest.json" "$appimage" <<'JS' || fail "latest.json"
const fs = require("fs");
const [manifestPath, appimage] = process.argv.slice(2);
const m = JSON.parse(fs.readFileSync(manifestPath, "utf8"));
const assert = (ok, what) => { if (!ok) { console.error(what, JSON.stringify(m)); process.exit(1); } };
assert(m.version === "0.1.22", "version");
assert(m.notes === 'Perbaikan "struk"\nbaris dua', "notes");
assert(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/.test(m.pub_date), "pub_date");
const entry = m.platforms["linux-x86_64-appimage"];
assert(entry.url === "https://127.0.0.1:8443/desktop-updates/" + appimage.split("/").pop(), "url");
assert(Buffer.from(entry.signature, "base64").equals(fs.readFileSync(appimage + ".minisig")), "sig");
JS
echo "release smoke test passed"
