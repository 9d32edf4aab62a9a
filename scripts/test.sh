#!/usr/bin/env bash
# Installs what is missing, builds the default and the sanitizer presets, and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

jobs=$(nproc)
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
# LeakSanitizer and LuaJIT's own allocator do not mix; leaks are looked for with valgrind instead.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

presets=(default asan)
if [ -n "${TEST_PRESETS:-}" ]; then read -r -a presets <<<"$TEST_PRESETS"; fi

for preset in "${presets[@]}"; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: test"
  # Most tests spend their time waiting on child processes and loopback peers: twice as many
  # at once as there are cores keeps the cores busy.
  ctest --preset "$preset" -j "$((jobs * 2))"
done
