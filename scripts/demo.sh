#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the headless client.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_BASEDIR="$PWD"
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
./build/bin/client --seconds 3
