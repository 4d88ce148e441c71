#!/usr/bin/env bash
# Builds the Debian package ruvel-pos-desktop (executable, desktop entry, icon, ruvelpos: links).
# Usage: build-deb.sh VERSION BINARY ICON_SVG WORK_DIR OUTPUT_FILE
set -euo pipefail
version=$1 binary=$2 icon=$3 work=$4 output=$5
here=$(cd "$(dirname "$0")" && pwd)

root=$work/deb
rm -rf "$root"
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/applications" \
  "$root/usr/share/icons/hicolor/scalable/apps" "$root/usr/share/doc/ruvel-pos-desktop"
install -m 755 "$binary" "$root/usr/bin/ruvel-pos-desktop"
install -m 644 "$icon" "$root/usr/share/icons/hicolor/scalable/apps/ruvel-pos-desktop.svg"
"$here/write-desktop-entry.sh" "$root/usr/share/applications/ruvel-pos-desktop.desktop"
printf 'Ruvel POS Desktop\nCopyright Ruvel. All rights reserved.\n' \
  >"$root/usr/share/doc/ruvel-pos-desktop/copyright"

# Shared-library dependencies as dpkg computes them; none for a non-ELF stand-in.
depends=""
if head -c 4 "$binary" | grep -q ELF; then
  mkdir -p "$work/shlibs/debian"
  printf 'Source: ruvel-pos-desktop\n\nPackage: ruvel-pos-desktop\nArchitecture: amd64\n' \
    >"$work/shlibs/debian/control"
  depends=$(cd "$work/shlibs" && dpkg-shlibdeps -O "$root/usr/bin/ruvel-pos-desktop" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
  # A library the app opens at run time is no NEEDED entry: its package's shlibs line names it.
  while read -r name; do
    path=$(ldconfig -p | awk -v n="$name" '$1 == n && /x86-64/ { print $NF; exit }')
    package=$(dpkg -S "$(realpath "${path:-/nonexistent}")" 2>/dev/null | head -n 1 | cut -d: -f1)
    shlibs=/var/lib/dpkg/info/$package:amd64.shlibs
    [ -n "$package" ] && [ -f "$shlibs" ] || { echo "build-deb: no package provides $name" >&2; exit 1; }
    line=$(awk -v lib="${name%.so.*}" -v ver="${name##*.so.}" \
      '$1 == lib && $2 == ver { $1 = ""; $2 = ""; sub(/^ +/, ""); print; exit }' "$shlibs")
    [ -n "$line" ] || { echo "build-deb: $shlibs does not name $name" >&2; exit 1; }
    depends="${depends:+$depends, }$line"
  done < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$here/runtime-libraries")
fi
# Receipts ask for Arial; this face has its metrics, so receipts wrap the same on every till.
depends="${depends:+$depends, }fonts-liberation2"
size=$(du -sk --exclude=DEBIAN "$root" | cut -f1)
{
  echo "Package: ruvel-pos-desktop"
  echo "Version: $version"
  echo "Architecture: amd64"
  echo "Maintainer: Ruvel <support@ruvel.id>"
  echo "Installed-Size: $size"
  if [ -n "$depends" ]; then echo "Depends: $depends"; fi
  echo "Section: misc"
  echo "Priority: optional"
  echo "Description: Ruvel POS Desktop"
  echo " Keyboard-first point-of-sale client for shops on the Ruvel backend."
} >"$root/DEBIAN/control"
dpkg-deb --root-owner-group -Zgzip --build "$root" "$output" >/dev/null
