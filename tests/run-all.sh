#!/usr/bin/env bash
# Runs every check and test after `make build`: formatting and lint, client
# unit tests, native tests (with a private session bus, a real Secret Service
# and a trusted throwaway CA), then the end-to-end tests in a real window.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-build}
status=0
step() { printf '\n=== %s\n' "$*"; }
fail() { echo "FAILED: $*"; status=1; }

step "C++ formatting"
git ls-files -z -- '*.cpp' '*.hpp' '*.h' | xargs -0 -r clang-format --dry-run -Werror || fail "clang-format"

step "C++ static checks"
tools/run-clang-tidy.sh "$build" || fail "clang-tidy"

step "TypeScript types, lint and formatting"
npx tsc --noEmit -p tsconfig.json || fail "tsc"
npx eslint . || fail "eslint"
npx prettier --check . >/dev/null || { npx prettier --check . || true; fail "prettier"; }
node tools/import-cycles.mjs client/sales || fail "import cycles"

step "Client unit tests"
npx vitest run || fail "vitest"

step "Native tests"
ca_dir=$(tools/test-ca.sh "$build/test-ca" | tail -n 1)
export RUVEL_TEST_CA_DIR=$ca_dir
unset SSL_CERT_FILE SSL_CERT_DIR CURL_CA_BUNDLE
junit=$(cd "$build" && pwd)/ctest-junit.xml
tests/support/with-session.sh ctest --test-dir "$build" --output-on-failure -j2 --timeout 600 \
  --output-junit "$junit" || fail "ctest"
node tests/support/report-skips.mjs "$junit" || fail "skip report"

step "Client operations against the demo backend, through the real app's bridge"
RUVEL_TEST_APP_BRIDGE=1 RUVEL_TEST_BACKEND_CONTROLS=1 RUVEL_TEST_BACKEND_PASSWORD=kasir123 \
  NODE_EXTRA_CA_CERTS=$ca_dir/ca.crt BUILD_DIR=$build \
  tests/support/with-session.sh --display tests/support/with-backend.sh \
  npx vitest run client/core/api/backend.integration.test.ts || fail "backend integration"

step "End-to-end tests"
# Each file gets its own session bus, Secret Service, XDG folders and display,
# so a session or setting one file leaves behind never meets the next.
e2e_failed=()
for file in tests/e2e/*.test.mjs; do
  tests/support/with-session.sh --display node --test --test-timeout=300000 "$file" ||
    e2e_failed+=("$(basename "$file")")
done
if [ ${#e2e_failed[@]} -gt 0 ]; then fail "e2e: ${e2e_failed[*]}"; fi

exit $status
