#!/usr/bin/env bash
# Runs a command in a throwaway desktop session: private XDG directories, a
# private D-Bus session bus with an unlocked Secret Service, and (with
# --display) an Xvfb display. Nothing of the user's own session is touched.
set -euo pipefail
want_display=0
if [ "${1:-}" = "--display" ]; then want_display=1; shift; fi

scratch=$(mktemp -d /tmp/ruvel-session.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{data,config,cache,runtime}
chmod 700 "$scratch/runtime"
export XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache
export XDG_RUNTIME_DIR=$scratch/runtime HOME=$scratch
export RUVEL_WANT_DISPLAY=$want_display
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

dbus-run-session -- bash -c '
  set -euo pipefail
  # gnome-keyring prints its environment; only the control socket matters.
  echo -n ruvel-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  if [ "$RUVEL_WANT_DISPLAY" = 1 ]; then
    for n in $(seq 90 130); do [ -e /tmp/.X11-unix/X$n ] || { display=:$n; break; }; done
    # No reset when the last client leaves: a connection made during one is refused.
    Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    trap "kill $xvfb 2>/dev/null || true" EXIT
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X${display#:} ] && break; sleep 0.1; done
    export DISPLAY=$display
  fi
  "$@"
' bash "$@"
