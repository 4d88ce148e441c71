#!/usr/bin/env bash
# Builds a release around a stand-in executable with a throwaway key and checks what comes
# out: binaries it cannot vouch for are refused, signatures verify, the AppImage runs
# (extract-and-run and, where possible, FUSE) with APPIMAGE set, the .deb carries the entry
# and would install.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

minisign -G -W -f -p "$tmp/test.pub" -s "$tmp/test.key" >/dev/null
# A stand-in executable that reports VERSION and KEY_LINE on --version, else who runs it.
stand_in() {
  cat >"$1" <<APP
#!/bin/sh
if [ "\$1" = --version ]; then printf 'ruvel-pos-desktop %s\\nupdate key: %s\\n' '$2' '$3'; exit 0; fi
# The runtime's APPDIR tells how it ran: a FUSE mount or an extracted copy.
case "\${APPDIR:-}" in */.mount_ruvel_*) mode=fuse ;; */appimage_extracted_ruvel_*) mode=extract ;; *) mode=none ;; esac
if [ "\${APPIMAGE+set}" = set ]; then echo "automatic_updates_supported=true APPIMAGE=\$APPIMAGE mode=\$mode"
else echo "automatic_updates_supported=false"; fi
APP
  chmod 755 "$1"
}
key_line=$(sed -n 2p "$tmp/test.pub")
stand_in "$tmp/stand-in" 0.1.22 "$key_line"

# The release command refuses a binary it cannot vouch for, before it packs anything.
minisign -G -W -f -p "$tmp/other.pub" -s "$tmp/other.key" >/dev/null
printf '#!/bin/sh\necho "unknown option $1" >&2; exit 2\n' >"$tmp/no-version"
printf '#!/bin/sh\necho "Ruvel POS"\n' >"$tmp/other-answer"
chmod 755 "$tmp/no-version" "$tmp/other-answer"
stand_in "$tmp/old-version" 0.1.21 "$key_line"
stand_in "$tmp/keyless" 0.1.22 none
while IFS='|' read -r name binary extra expected; do
  rm -rf "$tmp/refused"
  # shellcheck disable=SC2086 # $extra holds zero or more options
  if err=$("$repo/tools/release/make-release.sh" --version 0.1.22 --key "$tmp/test.key" \
    --binary "$tmp/$binary" --out "$tmp/refused" $extra 2>&1 >/dev/null); then
    fail "$name: released"
  fi
  grep -q -- "$expected" <<<"$err" || fail "$name: unexpected message: $err"
  [ -z "$(ls -A "$tmp/refused" 2>/dev/null)" ] || fail "$name: left files behind"
done <<CASES
no --version|no-version||does not answer --version
another program|other-answer||reports 'Ruvel POS', not version 0.1.22
another version|old-version||reports 'ruvel-pos-desktop 0.1.21', not version 0.1.22
no update key|keyless||has no update public key
another update key|stand-in|--pubkey $tmp/other.pub|carries another update key
CASES
# Told explicitly, a keyless binary is released.
"$repo/tools/release/make-release.sh" --version 0.1.22 --key "$tmp/test.key" --no-update-key \
  --binary "$tmp/keyless" --out "$tmp/keyless-out" >/dev/null || fail "--no-update-key refused"
[ -f "$tmp/keyless-out/latest.json" ] || fail "--no-update-key: no release"

"$repo/tools/release/make-release.sh" --version 0.1.22 --key "$tmp/test.key" \
  --binary "$tmp/stand-in" --pubkey "$tmp/test.pub" --out "$tmp/out" \
  --notes $'Perbaikan "struk"\nbaris dua' --base-url https://127.0.0.1:8443/desktop-updates >/dev/null

appimage=$tmp/out/ruvel-pos-desktop_0.1.22_x86_64.AppImage
deb=$tmp/out/ruvel-pos-desktop_0.1.22_amd64.deb
for f in "$appimage" "$deb"; do
  minisign -V -q -p "$tmp/test.pub" -m "$f" || fail "signature of $f"
  minisign -V -Q -p "$tmp/test.pub" -m "$f" | grep -q $'\tversion:0.1.22$' || fail "signed version of $f"
done

out=$(APPIMAGE_EXTRACT_AND_RUN=1 "$appimage")
[ "$out" = "automatic_updates_supported=true APPIMAGE=$appimage mode=extract" ] ||
  fail "extract-and-run: $out"
out=$("$appimage" --appimage-extract-and-run)
[ "$out" = "automatic_updates_supported=true APPIMAGE=$appimage mode=extract" ] || fail "extract flag: $out"
# By default the runtime mounts with FUSE and extracts only where FUSE cannot be used.
out=$("$appimage")
case "$out" in
  "automatic_updates_supported=true APPIMAGE=$appimage mode=fuse")
    echo "AppImage default mode: FUSE mount" ;;
  "automatic_updates_supported=true APPIMAGE=$appimage mode=extract")
    echo "AppImage default mode: extract-and-run (FUSE could not be used here)" ;;
  *) fail "default mode: $out" ;;
esac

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
