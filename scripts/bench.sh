#!/usr/bin/env bash
# Builds the release preset and runs every comparison; each prints `NAME ours=... peer=... ratio=...`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
export BIN="$PWD/build/bin"
export WORK="$PWD/build/bench-work"
mkdir -p "$WORK"
for run in bench/*/run.sh; do
  [ -f "$run" ] || continue
  bash "$run"
done
