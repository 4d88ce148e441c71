#!/usr/bin/env bash
# clang-tidy over the project's own C++ sources that the build compiles, two at a time.
set -euo pipefail
build=${1:-build}
db="$build/compile_commands.json"
[ -f "$db" ] || { echo "run-clang-tidy: $db missing (run make build)" >&2; exit 1; }
root=$(pwd)
git ls-files -- 'src/*.cpp' 'backend/*.cpp' 'escpos-emulator/*.cpp' 'tools/*.cpp' 'appimage-runtime/*.cpp' 'bench/*.cpp' \
  | while read -r file; do
      grep -qF "\"file\": \"$root/$file\"" "$db" && printf '%s\0' "$file"
    done \
  | xargs -0 -r -n 1 -P 2 clang-tidy -p "$build" --quiet 2>/dev/null
