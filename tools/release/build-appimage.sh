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
"$here/bundle-libraries.sh" "$appdir"
cat >"$appdir/AppRun" <<'APPRUN'
#!/bin/sh
# Entry point inside the AppImage; the runtime has set APPIMAGE and APPDIR.
here=$(dirname "$(readlink -f "$0")")
if [ -d "$here/usr/lib/gio/modules" ]; then
  # The bundled libraries load their modules, schemas and plugins from here, never the
  # system's (those are built against the system's own copies).
  export GIO_MODULE_DIR="$here/usr/lib/gio/modules"
  export GSETTINGS_SCHEMA_DIR="$here/usr/share/glib-2.0/schemas"
  export GDK_PIXBUF_MODULE_FILE="$here/usr/lib/gdk-pixbuf/loaders.cache"
  # GStreamer (the camera) keeps the system's plugins unless the AppDir brings its own; it
  # refuses plugins built for a newer GStreamer than the bundled one.
  if [ -d "$here/usr/lib/gstreamer-1.0" ]; then
    export GST_PLUGIN_SYSTEM_PATH_1_0="$here/usr/lib/gstreamer-1.0"
  fi
  for bundle in "$here"/usr/lib/*/webkit2gtk-4.1/injected-bundle; do
    [ -d "$bundle" ] && export WEBKIT_INJECTED_BUNDLE_PATH="$bundle"
  done
  # WebKitGTK starts its helper processes from a path relative to the working directory.
  cd "$here/usr" || exit 1
fi
exec "$here/usr/bin/ruvel-pos-desktop" "$@"
APPRUN
chmod 755 "$appdir/AppRun"

# Strong compression for what shops download; RUVEL_APPIMAGE_ZSTD_LEVEL lets test builds trade
# size for time (level 3 packs in seconds, about 14 % larger).
mksquashfs "$appdir" "$work/AppDir.squashfs" -root-owned -noappend -comp zstd \
  -Xcompression-level "${RUVEL_APPIMAGE_ZSTD_LEVEL:-15}" -quiet >/dev/null
cat "$runtime" "$work/AppDir.squashfs" >"$output.tmp"
chmod 755 "$output.tmp"
mv "$output.tmp" "$output"
