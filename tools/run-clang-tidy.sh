#!/usr/bin/env bash
# clang-tidy over the project's own C++ sources, two at a time.
set -euo pipefail
build=${1:-build}
git ls-files -z -- 'src/*.cpp' 'backend/*.cpp' 'escpos-emulator/*.cpp' 'tools/*.cpp' 'appimage-runtime/*.cpp' \
  | xargs -0 -r -n 1 -P 2 clang-tidy -p "$build" --quiet 2>/dev/null
