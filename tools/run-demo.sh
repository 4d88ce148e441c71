#!/usr/bin/env bash
# `make run`: the demo shop backend on https://127.0.0.1:8443, the ESC/POS
# emulator on 127.0.0.1:9100, then the app. Stops the helpers when the app closes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
port=${RUVEL_DEMO_PORT:-8443}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "make run: no graphical display (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "Start it from a desktop session, or under Xvfb with a keyring of its own, already unlocked" >&2
  echo "(a new keyring would ask for a password on the first sign-in, on a screen nobody sees):" >&2
  echo "  RUVEL_DEMO_KEYRING=unlocked xvfb-run -a dbus-run-session -- make run" >&2
  exit 1
fi

# Only on a session bus of its own (dbus-run-session): the desktop's own keyring is never touched.
if [ "${RUVEL_DEMO_KEYRING:-}" = unlocked ]; then
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
    grep -q 'boolean true'; then
    echo "make run: this session already has a keyring; RUVEL_DEMO_KEYRING is ignored." >&2
  else
    keyring=$PWD/$build/demo-keyring
    mkdir -p "$keyring/data" "$keyring/runtime"
    chmod 700 "$keyring" "$keyring/runtime"
    # The password only guards this throwaway keyring under build/.
    echo -n ruvel-demo | XDG_DATA_HOME=$keyring/data XDG_RUNTIME_DIR=$keyring/runtime \
      gnome-keyring-daemon --unlock --components=secrets >/dev/null
  fi
fi

ca_dir=$(tools/test-ca.sh "$build/test-ca" | tail -n 1)
mkdir -p "$build/demo-data" "$build/escpos-jobs"
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

"$build/ruvel-demo-backend" --port "$port" --data "$build/demo-data" \
  --cert "$ca_dir/server.crt" --key "$ca_dir/server.key" >"$build/demo-backend.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q '^https://' "$build/demo-backend.log" 2>/dev/null && break; sleep 0.1; done
if ! grep -q '^https://' "$build/demo-backend.log"; then
  echo "make run: the demo backend did not start:" >&2
  cat "$build/demo-backend.log" >&2
  exit 1
fi

# A fresh profile starts on this shop, printing to the emulator (development builds only).
export RUVEL_DEMO_SHOP=https://127.0.0.1:$port
if [ -x "$build/escpos-emulator" ]; then
  "$build/escpos-emulator" --port 9100 --out "$build/escpos-jobs" >"$build/escpos-emulator.log" 2>&1 &
  pids+=($!)
  export RUVEL_DEMO_PRINTER="ESC/POS Emulator (127.0.0.1:9100)"
fi

echo "Demo shop: https://127.0.0.1:$port  (user and password: see README.md)"
echo "Printed receipts land in $build/escpos-jobs"
"$build/ruvel-pos-desktop"
