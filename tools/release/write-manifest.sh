#!/usr/bin/env bash
# Writes latest.json for the updater: version, notes, date and the AppImage with its signature.
# Usage: write-manifest.sh VERSION NOTES BASE_URL APPIMAGE OUTPUT_FILE
set -euo pipefail
version=$1 notes=$2 base_url=$3 appimage=$4 output=$5

json_string() {
  local s=$1
  s=${s//\\/\\\\}
  s=${s//\"/\\\"}
  s=${s//$'\n'/\\n}
  s=${s//$'\r'/\\r}
  s=${s//$'\t'/\\t}
  printf '"%s"' "$s"
}

url="${base_url%/}/$(basename "$appimage")"
signature=$(base64 -w0 "$appimage.minisig")
entry="{\"url\": $(json_string "$url"), \"signature\": \"$signature\"}"
cat >"$output" <<JSON
{
  "version": $(json_string "$version"),
  "notes": $(json_string "$notes"),
  "pub_date": "$(date -u +%Y-%m-%dT%H:%M:%SZ)",
  "platforms": {
    "linux-x86_64-appimage": $entry,
    "linux-x86_64": $entry
  }
}
JSON
