#!/bin/sh
# A short, repeatable fuzzing run (fixed seed and run count) from the committed seeds, in a
# scratch corpus that is thrown away. Any crash, leak or sanitizer report fails the test.
# Usage: run_fuzz_briefly.sh FUZZ_BINARY SEED_DIR
set -eu
fuzz=$1
seeds=$2
corpus=$(mktemp -d /tmp/ruvel-fuzz.XXXXXX)
trap 'rm -rf "$corpus"' EXIT
cd "$corpus"
"$fuzz" -seed=1 -runs="${RUVEL_FUZZ_RUNS:-20000}" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus" "$seeds"
