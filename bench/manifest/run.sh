#!/usr/bin/env bash
# Reading and indexing a 20,000-record full manifest against a plain line and field split.
set -euo pipefail
file="$WORK/manifest_20000"
"$BIN/bench_manifest" --generate "$file" 20000
"$BIN/bench_manifest" "$file" | grep '^manifest_read_index '
