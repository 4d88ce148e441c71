#!/usr/bin/env bash
# Makes an AppDir self-contained: copies into APPDIR/usr/lib every shared library that
# APPDIR/usr/bin/ruvel-pos-desktop needs or opens at run time (runtime-libraries), except
# those of appimage-excludelist, and, when
# the executable uses WebKitGTK, the web engine's helper processes with what they load.
# Usage: bundle-libraries.sh APPDIR
#
# Lookups are made relative to the AppDir rather than to this machine:
# - every bundled ELF file gets a RUNPATH relative to $ORIGIN (no LD_LIBRARY_PATH, so the
#   system tools the app starts, such as lp, keep their own libraries);
# - WebKitGTK starts its helpers from a directory compiled into the library; the copy here
#   names the same directory relative to the working directory, which AppRun sets to
#   APPDIR/usr (same length, so the library's layout is untouched);
# - AppRun points GIO modules, GSettings schemas and GdkPixbuf loaders at the AppDir (see
#   build-appimage.sh). No GStreamer plugins are bundled: the camera uses the system's.
set -euo pipefail
appdir=$1
here=$(cd "$(dirname "$0")" && pwd)
exe=$appdir/usr/bin/ruvel-pos-desktop
lib=$appdir/usr/lib
die() { echo "bundle-libraries: $*" >&2; exit 1; }

head -c 4 "$exe" | grep -q ELF || exit 0 # a stand-in script needs nothing
command -v patchelf >/dev/null || die "patchelf is not installed"
mkdir -p "$lib"
mapfile -t excluded < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$here/appimage-excludelist")
is_excluded() {
  local name
  for name in "${excluded[@]}"; do [ "$1" = "$name" ] && return 0; done
  return 1
}

# Copies the libraries FILE needs (the whole closure, as the system resolves it) into $lib.
bundle_needs_of() {
  local line name path
  while read -r line; do
    case "$line" in
      *"=> not found"*) die "$1 needs ${line%% *}, which is not installed here" ;;
      *"=> /"*) ;;
      *) continue ;;
    esac
    name=${line%% *}
    path=${line#*=> }
    path=${path%% (*}
    is_excluded "$name" && continue
    [ -e "$lib/$name" ] && continue
    cp -L "$path" "$lib/$name"
    chmod 644 "$lib/$name"
  done < <(ldd "$1")
}

# RUNPATH of FILE: the bundled library directory, relative to the file itself.
set_runpath() {
  local file=$1 rel
  rel=$(realpath --relative-to="$(dirname "$file")" "$lib")
  if [ "$rel" = . ]; then rel='$ORIGIN'; else rel="\$ORIGIN/$rel"; fi
  patchelf --set-rpath "$rel" "$file"
}

bundle_needs_of "$exe"

# Libraries the executable opens itself when first needed (dlopen): ldd does not see them.
extra_elf=()
while read -r name; do
  path=$(ldconfig -p | awk -v n="$name" '$1 == n && /x86-64/ { print $NF; exit }')
  [ -n "$path" ] || die "the app opens $name at run time, which is not installed here"
  cp -L "$path" "$lib/$name"
  chmod 644 "$lib/$name"
  bundle_needs_of "$lib/$name"
done < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$here/runtime-libraries")

webkit=$(ldd "$exe" | sed -n 's/^[[:space:]]*libwebkit2gtk-4\.1\.so\.0 => \([^ ]*\).*/\1/p')
if [ -n "$webkit" ]; then
  sysdir=$(dirname "$(realpath "$webkit")") # e.g. /usr/lib/x86_64-linux-gnu
  helpers=$sysdir/webkit2gtk-4.1
  [ -x "$helpers/WebKitWebProcess" ] && [ -x "$helpers/WebKitNetworkProcess" ] ||
    die "WebKitGTK's helper processes are not in $helpers"
  # The helpers go where the patched library will look for them: $helpers without /usr,
  # under the AppDir's usr/.
  [[ $helpers == /usr/* ]] || die "WebKitGTK helpers outside /usr: $helpers"
  inside=$appdir/usr/${helpers#/usr/}
  mkdir -p "$inside/injected-bundle"
  for helper in WebKitWebProcess WebKitNetworkProcess WebKitGPUProcess; do
    [ -x "$helpers/$helper" ] || continue
    install -m 755 "$helpers/$helper" "$inside/$helper"
    extra_elf+=("$inside/$helper")
  done
  install -m 644 "$helpers/injected-bundle/libwebkit2gtkinjectedbundle.so" "$inside/injected-bundle/"
  extra_elf+=("$inside/injected-bundle/libwebkit2gtkinjectedbundle.so")

  # TLS for GIO (the web engine's network process), nothing else from the system's modules.
  mkdir -p "$lib/gio/modules"
  if [ -f "$sysdir/gio/modules/libgiognutls.so" ]; then
    install -m 644 "$sysdir/gio/modules/libgiognutls.so" "$lib/gio/modules/"
    extra_elf+=("$lib/gio/modules/libgiognutls.so")
  fi

  # GTK's own settings schemas (the file chooser aborts without them).
  schemas=$appdir/usr/share/glib-2.0/schemas
  mkdir -p "$schemas"
  cp /usr/share/glib-2.0/schemas/org.gtk.Settings.*.gschema.xml "$schemas/"
  glib-compile-schemas "$schemas"

  # PNG and JPEG are built into GdkPixbuf; an empty loader list keeps the system's loader
  # modules (built for its own GdkPixbuf) out of the process.
  mkdir -p "$lib/gdk-pixbuf"
  : >"$lib/gdk-pixbuf/loaders.cache"

  for file in "${extra_elf[@]}"; do bundle_needs_of "$file"; done

  # Point the library at the helpers relative to the working directory (AppRun: APPDIR/usr).
  relative=lib/${helpers#/usr/lib/}
  pad=$((${#helpers} - ${#relative}))
  [ "$pad" -ge 2 ] || die "cannot pad $relative to the length of $helpers"
  prefix=$(printf '%*s' $((pad / 2)) '' | sed 's| |./|g')
  [ $((pad % 2)) -eq 1 ] && prefix=$prefix/
  relative=$prefix$relative
  [ ${#relative} -eq ${#helpers} ] || die "padding went wrong: $relative"
  OLD=$helpers NEW=$relative perl -0777 -pi -e \
    '$n = s/\Q$ENV{OLD}\E(?=[\0\/])/$ENV{NEW}/g; die "helper directory not found\n" unless $n' \
    "$lib/libwebkit2gtk-4.1.so.0"
  ! grep -qaF "$helpers" "$lib/libwebkit2gtk-4.1.so.0" || die "helper directory left unpatched"
fi

for file in "$exe" "${extra_elf[@]}" "$lib"/*.so*; do set_runpath "$file"; done

# What makes the AppImage portable: every library a bundled file needs is in the AppDir or
# is one the target is expected to have.
for file in "$exe" "${extra_elf[@]}" "$lib"/*.so*; do
  while read -r name; do
    [ -e "$lib/$name" ] || is_excluded "$name" || die "$file needs $name, which is not bundled"
  done < <(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
done
for name in "${excluded[@]}"; do
  [ ! -e "$lib/$name" ] || die "$name is bundled but belongs to the target system"
done
