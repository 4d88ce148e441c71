#!/usr/bin/env bash
# Checks the executable a release will pack: its --version must name VERSION, and it must
# carry an update public key (equal to PUBKEY_FILE's key line when one is given) unless
# NO_UPDATE_KEY is 1. Prints the reason and fails otherwise.
# Usage: check-binary.sh BINARY VERSION PUBKEY_FILE|"" NO_UPDATE_KEY(0|1)
set -uo pipefail
binary=$1 version=$2 pubkey=$3 no_update_key=$4
refuse() { echo "make-release: $*" >&2; exit 1; }

# Without a display an old build that does not know --version fails instead of opening a window.
report=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$binary" --version 2>/dev/null) ||
  refuse "$binary does not answer --version"
first=${report%%$'\n'*}
[ "$first" = "ruvel-pos-desktop $version" ] ||
  refuse "$binary reports '${first:0:80}', not version $version: build it for $version"

key=$(sed -n 's/^update key: //p' <<<"$report")
if [ -z "$key" ] || [ "$key" = none ]; then
  [ "$no_update_key" = 1 ] && exit 0
  refuse "$binary has no update public key, so the installed app could not verify updates;" \
    "build it with RUVEL_UPDATE_PUBKEY, or pass --no-update-key to release it without self-update"
fi
if [ -n "$pubkey" ]; then
  expected=$(sed -n '2{s/[[:space:]]*$//;p}' "$pubkey")
  [ "$key" = "$expected" ] || refuse "$binary carries another update key than $pubkey"
fi
exit 0
