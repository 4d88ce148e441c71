#!/usr/bin/env bash
# print_receipt through a real CUPS spooler: a private cupsd with a raw queue whose device is
# a loopback socket listener; the job must arrive there byte for byte.
# Usage: cups_spooler_test.sh PRINT_RECEIPT_TOOL TCP_SINK
set -uo pipefail

tool=$1
sink=$2
skip() { echo "SKIP: $*"; exit 77; }
fail() {
  echo "FAIL: $*"
  [ -f "$work/log/error_log" ] && grep -E '^[EW] ' "$work/log/error_log" | tail -20
  exit 1
}

command -v cupsd >/dev/null || PATH=$PATH:/usr/sbin
command -v cupsd >/dev/null || skip "cupsd is not installed"
command -v lpadmin >/dev/null || PATH=$PATH:/usr/sbin
command -v lp >/dev/null && command -v lpadmin >/dev/null || skip "the CUPS client tools are not installed"
[ "$(id -u)" -eq 0 ] || skip "a private cupsd needs root here"

work=$(mktemp -d /tmp/ruvel-cups.XXXXXX)
cupsd_pid=
sink_pid=
cleanup() {
  [ -n "$cupsd_pid" ] && kill "$cupsd_pid" 2>/dev/null && wait "$cupsd_pid" 2>/dev/null
  [ -n "$sink_pid" ] && kill "$sink_pid" 2>/dev/null && wait "$sink_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# cupsd drops to the lp user for backends: they must be able to reach the spool.
chmod 755 "$work"
mkdir -p "$work/etc" "$work/spool" "$work/tmp" "$work/cache" "$work/state" "$work/log"
chmod 1777 "$work/tmp"
chgrp lp "$work/spool" "$work/cache" && chmod 0710 "$work/spool" && chmod 0770 "$work/cache"

cat >"$work/etc/cups-files.conf" <<CONF
ServerRoot $work/etc
RequestRoot $work/spool
TempDir $work/tmp
CacheDir $work/cache
StateDir $work/state
ErrorLog $work/log/error_log
AccessLog $work/log/access_log
PageLog $work/log/page_log
FileDevice No
CONF
cat >"$work/etc/cupsd.conf" <<CONF
Listen $work/cups.sock
LogLevel warn
Browsing No
BrowseLocalProtocols none
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
CONF

"$sink" "$work/received" >"$work/sink-port" &
sink_pid=$!
for _ in $(seq 50); do [ -s "$work/sink-port" ] && break; sleep 0.1; done
port=$(head -n1 "$work/sink-port")
[ -n "$port" ] || fail "the socket listener did not start"

cupsd -f -c "$work/etc/cupsd.conf" -s "$work/etc/cups-files.conf" >"$work/log/cupsd.out" 2>&1 &
cupsd_pid=$!
export CUPS_SERVER=$work/cups.sock
for _ in $(seq 100); do
  [ -S "$work/cups.sock" ] && timeout 5 lpstat -r >/dev/null 2>&1 && break
  # Installed and run as root: a cupsd that does not start is a fault, not a skip.
  kill -0 "$cupsd_pid" 2>/dev/null || fail "cupsd did not start: $(tail -n3 "$work/log/cupsd.out" 2>/dev/null)"
  sleep 0.1
done
timeout 5 lpstat -r >/dev/null 2>&1 || fail "cupsd did not answer on its socket"

timeout 20 lpadmin -p ruvel-test-queue -E -v "socket://127.0.0.1:$port" -m raw 2>"$work/lpadmin.err" ||
  fail "lpadmin: $(cat "$work/lpadmin.err")"

content='Toko Ruvel\r\nKopi susu  2 x 12.500\nTotal\xE2\x80\xA6 Rp 25.000\n\x1BE\x01LUNAS\x1BE\x00\n'
timeout 30 "$tool" ruvel-test-queue "$content" || fail "print_receipt did not succeed"

for _ in $(seq 300); do [ -f "$work/received" ] && break; sleep 0.1; done
[ -f "$work/received" ] || fail "nothing reached the queue's device within 30 s"

printf '\x1B@Toko Ruvel\r\nKopi susu  2 x 12.500\nTotal\xE2\x80\xA6 Rp 25.000\n\x1BE\x01LUNAS\x1BE\x00\n\n\n\n\x1DV\x00' >"$work/expected"
if ! cmp "$work/expected" "$work/received"; then
  echo "expected:"; od -An -tx1 "$work/expected"
  echo "received:"; od -An -tx1 "$work/received"
  fail "the job changed on its way through CUPS"
fi
echo "PASS: $(stat -c %s "$work/received") bytes arrived unchanged through cupsd"
