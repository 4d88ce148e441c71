#!/usr/bin/env bash
# Makes a throwaway local certificate authority and a loopback server
# certificate in DIR (default build/test-ca), and trusts the authority
# through the system store, which is the only place libcurl looks.
# Usage: tools/test-ca.sh [DIR]        create (if missing) and trust
#        tools/test-ca.sh --untrust    remove the authority from the store
set -euo pipefail
anchor=/usr/local/share/ca-certificates/ruvel-local-ca.crt
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ "${1:-}" = "--untrust" ]; then
  if [ -f "$anchor" ]; then
    "${sudo_cmd[@]}" rm -f "$anchor"
    "${sudo_cmd[@]}" update-ca-certificates --fresh >/dev/null
  fi
  exit 0
fi

dir=${1:-build/test-ca}
mkdir -p "$dir"
cd "$dir"
if [ ! -f ca.key ] || [ ! -f server.crt ]; then
  umask 077
  openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Ruvel local test CA" \
    -keyout ca.key -out ca.crt -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >server.ext
  openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 30 \
    -extfile server.ext -out server.crt 2>/dev/null
  rm -f server.csr server.ext
  chmod 644 ca.crt server.crt
fi
if ! cmp -s ca.crt "$anchor" 2>/dev/null; then
  "${sudo_cmd[@]}" install -m 644 ca.crt "$anchor"
  "${sudo_cmd[@]}" update-ca-certificates >/dev/null 2>&1
fi
echo "$(pwd)"
