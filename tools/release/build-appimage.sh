#!/usr/bin/env bash
# Builds the AppImage: an AppDir around the executable, packed as squashfs behind our runtime.
# Usage: build-appimage.sh RUNTIME BINARY ICON_SVG WORK_DIR OUTPUT_FILE
set -euo pipefail
runtime=$1 binary=$2 icon=$3 work=$4 output=$5
here=$(cd "$(dirname "$0")" && pwd)

appdir=$work/AppDir
rm -rf "$appdir"
mkdir -p "$appdir/usr/bin" "$appdir/usr/share/applications" \
  "$appdir/usr/share/icons/hicolor/scalable/apps"
install -m 755 "$binary" "$appdir/usr/bin/ruvel-pos-desktop"
install -m 644 "$icon" "$appdir/usr/share/icons/hicolor/scalable/apps/ruvel-pos-desktop.svg"
"$here/write-desktop-entry.sh" "$appdir/usr/share/applications/ruvel-pos-desktop.desktop"
ln -s usr/share/applications/ruvel-pos-desktop.desktop "$appdir/ruvel-pos-desktop.desktop"
ln -s usr/share/icons/hicolor/scalable/apps/ruvel-pos-desktop.svg "$appdir/ruvel-pos-desktop.svg"
ln -s ruvel-pos-desktop.svg "$appdir/.DirIcon"
cat >"$appdir/AppRun" <<'APPRUN'
#!/bin/sh
# Entry point inside the AppImage; the runtime has set APPIMAGE and APPDIR.
here=$(dirname "$(readlink -f "$0")")
exec "$here/usr/bin/ruvel-pos-desktop" "$@"
APPRUN
chmod 755 "$appdir/AppRun"

mksquashfs "$appdir" "$work/AppDir.squashfs" -root-owned -noappend -comp zstd -quiet >/dev/null
cat "$runtime" "$work/AppDir.squashfs" >"$output.tmp"
chmod 755 "$output.tmp"
mv "$output.tmp" "$output"
