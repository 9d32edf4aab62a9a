#!/usr/bin/env bash
# Decoding one 64 MiB LZMA-alone file (real size in the header) with ours, `lzma_alone d` and
# `xz --format=lzma -d`; the ratio is against the faster of the two peers.
set -euo pipefail
: "${BIN:?}" "${WORK:?}"
dir="$WORK/lzma"
mkdir -p "$dir"
if [ ! -f "$dir/ready-v1" ]; then
  "$BIN/bench_lzma" gen "$dir/plain" 64
  "$BIN/bench_lzma" pack "$dir/plain" "$dir/packed.lzma"
  touch "$dir/ready-v1"
fi

best() {  # best of three wall-clock seconds of a command that writes $dir/out
  local best_s="" s
  for _ in 1 2 3; do
    rm -f "$dir/out"
    /usr/bin/time -f "%e" -o "$dir/time.txt" "$@" >/dev/null 2>&1
    s=$(tail -1 "$dir/time.txt")
    cmp -s "$dir/out" "$dir/plain" || { echo "lzma: wrong output from $1" >&2; exit 1; }
    if [ -z "$best_s" ] || awk -v a="$s" -v b="$best_s" 'BEGIN{exit !(a<b)}'; then best_s=$s; fi
  done
  echo "$best_s"
}

ours=$(best "$BIN/bench_lzma" decode "$dir/packed.lzma" "$dir/out")
sdk=$(best lzma_alone d "$dir/packed.lzma" "$dir/out")
xz=$(best sh -c "xz --format=lzma -d -c '$dir/packed.lzma' > '$dir/out'")
awk -v o="$ours" -v s="$sdk" -v x="$xz" 'BEGIN{
  p = (s < x) ? s : x
  printf "lzma_decode_64MiB_seconds_vs_lzma_alone ours=%.3f peer=%.3f ratio=%.3f\n", o, s, o/s
  printf "lzma_decode_64MiB_seconds_vs_xz ours=%.3f peer=%.3f ratio=%.3f\n", o, x, o/x
  printf "lzma_decode_64MiB_seconds_vs_faster ours=%.3f peer=%.3f ratio=%.3f\n", o, p, o/p
}'
