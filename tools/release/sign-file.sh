#!/usr/bin/env bash
# Signs FILE with minisign into FILE.minisig. The trusted comment names the version,
# which the updater requires to equal the version in latest.json.
# Usage: sign-file.sh SECRET_KEY VERSION FILE
set -euo pipefail
key=$1 version=$2 file=$3
comment=$(printf 'timestamp:%s\tfile:%s\tversion:%s' "$(date +%s)" "$(basename "$file")" "$version")
minisign -S -s "$key" -m "$file" -x "$file.minisig" -t "$comment" \
  -c "signature from the Ruvel POS release key" >/dev/null
