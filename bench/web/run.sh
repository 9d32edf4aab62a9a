#!/usr/bin/env bash
# The web client against curl, both talking to the devserver on the loopback: one 128 MiB file
# into a file, and 300 small requests one after the other. Wall-clock seconds, best of three.
set -euo pipefail
: "${BIN:?}" "${WORK:?}"
dir="$WORK/web"
mkdir -p "$dir/build/cdn/android"
if [ ! -f "$dir/ready-v1" ]; then
  head -c $((128 << 20)) /dev/urandom > "$dir/build/cdn/android/big"
  printf 'small body for the request benchmark\n' > "$dir/build/cdn/android/small"
  printf 'big,,0,1,1,0=\n' > "$dir/build/serverlist"
  touch "$dir/ready-v1"
fi

"$BIN/devserver" --content "$dir/build" --port 0 > "$dir/server.out" 2> /dev/null &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -s "$dir/server.out" ] && break; sleep 0.05; done
base=$(head -1 "$dir/server.out" | sed 's/^listening //')

best() {  # best of three wall-clock seconds of a command
  local best_s="" s
  for _ in 1 2 3; do
    /usr/bin/time -f "%e" -o "$dir/time.txt" "$@" >/dev/null 2>&1 || { echo "web: $1 failed" >&2; exit 1; }
    s=$(tail -1 "$dir/time.txt")
    if [ -z "$best_s" ] || awk -v a="$s" -v b="$best_s" 'BEGIN{exit !(a<b)}'; then best_s=$s; fi
  done
  echo "$best_s"
}

ours=$(best "$BIN/bench_web" file "$base/cdn/android/big" "$dir/out")
cmp -s "$dir/out" "$dir/build/cdn/android/big" || { echo "web: wrong download" >&2; exit 1; }
peer=$(best curl -s -o "$dir/out" "$base/cdn/android/big")
awk -v o="$ours" -v p="$peer" 'BEGIN{printf "web_download_128MiB_seconds ours=%.3f peer=%.3f ratio=%.3f\n", o, p, (p > 0 ? o/p : 0)}'

args=()
for _ in $(seq 300); do args+=(-o /dev/null "$base/cdn/android/small"); done
ours=$(best "$BIN/bench_web" many "$base/cdn/android/small" 300)
peer=$(best curl -s "${args[@]}")
awk -v o="$ours" -v p="$peer" 'BEGIN{printf "web_300_small_requests_seconds ours=%.3f peer=%.3f ratio=%.3f\n", o, p, (p > 0 ? o/p : 0)}'
