#!/usr/bin/env bash
# Runs a command against a fresh demo backend (own data directory, free port,
# test controls on). The command sees RUVEL_TEST_BACKEND_URL.
# Usage: tests/support/with-backend.sh COMMAND...
set -euo pipefail
build=${BUILD_DIR:-build}
ca_dir=${RUVEL_TEST_CA_DIR:?RUVEL_TEST_CA_DIR must name the test CA directory}
data=$(mktemp -d /tmp/ruvel-backend.XXXXXX)
log=$data/backend.log
"$build/ruvel-demo-backend" --port 0 --data "$data" --test-controls \
  --cert "$ca_dir/server.crt" --key "$ca_dir/server.key" >"$log" 2>&1 &
backend=$!
trap 'kill $backend 2>/dev/null || true; wait $backend 2>/dev/null || true; rm -rf "$data"' EXIT
url=""
for _ in $(seq 300); do
  url=$(grep -m1 '^https://' "$log" 2>/dev/null || true)
  [ -n "$url" ] && break
  kill -0 $backend 2>/dev/null || break
  sleep 0.1
done
if [ -z "$url" ]; then
  echo "with-backend: the demo backend did not start:" >&2
  cat "$log" >&2
  exit 1
fi
export RUVEL_TEST_BACKEND_URL=$url
"$@"
