#!/usr/bin/env bash
# Writes the desktop entry of Ruvel POS, registered for ruvelpos: links.
# Usage: write-desktop-entry.sh FILE
set -euo pipefail
cat >"$1" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Ruvel POS
Comment=Ruvel POS Desktop
Exec=ruvel-pos-desktop %u
Icon=ruvel-pos-desktop
Terminal=false
Categories=Office;Finance;
MimeType=x-scheme-handler/ruvelpos;
ENTRY
