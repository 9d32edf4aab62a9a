#!/usr/bin/env bash
# Opening a 2,000-asset bundle and reading every asset, against reading the same loose files.
set -euo pipefail
dir="$WORK/bundle_2000"
"$BIN/bench_bundle" --generate "$dir" 2000
"$BIN/bench_bundle" "$dir" | grep '^bundle_load_all '
