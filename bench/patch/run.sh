#!/usr/bin/env bash
# Our patch applier against Debian's bspatch, on the same old file (64 MiB) and patch (made by
# bsdiff once and kept in $WORK). Prints wall time and peak memory of both.
set -euo pipefail
: "${BIN:?}" "${WORK:?}"
dir="$WORK/patch"
mkdir -p "$dir"
if [ ! -f "$dir/ready-v1" ]; then
  "$BIN/bench_patch" gen "$dir/old" "$dir/new" 64
  bsdiff "$dir/old" "$dir/new" "$dir/patch"
  touch "$dir/ready-v1"
fi

# Best of three runs, with /usr/bin/time -v for the peak resident size.
measure() {  # measure NAME COMMAND... -> sets best_s and peak_kb
  best_s="" peak_kb=0
  for _ in 1 2 3; do
    rm -f "$dir/out"
    /usr/bin/time -v -o "$dir/time.txt" "$@" >/dev/null
    local s kb
    s=$(awk -F': ' '/Elapsed \(wall clock\)/ {n=split($2,a,":"); t=0; for(i=1;i<=n;i++) t=t*60+a[i]; print t}' "$dir/time.txt")
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$dir/time.txt")
    cmp -s "$dir/out" "$dir/new" || { echo "patch: wrong output from $1" >&2; exit 1; }
    if [ -z "$best_s" ] || awk -v a="$s" -v b="$best_s" 'BEGIN{exit !(a<b)}'; then best_s=$s; fi
    if [ "$kb" -gt "$peak_kb" ]; then peak_kb=$kb; fi
  done
}

measure "$BIN/bench_patch" apply "$dir/old" "$dir/patch" "$dir/out"
ours_s=$best_s ours_kb=$peak_kb
measure bspatch "$dir/old" "$dir/out" "$dir/patch"
peer_s=$best_s peer_kb=$peak_kb

awk -v o="$ours_s" -v p="$peer_s" 'BEGIN{printf "patch_apply_64MiB_seconds ours=%.3f peer=%.3f ratio=%.3f\n", o, p, o/p}'
awk -v o="$ours_kb" -v p="$peer_kb" 'BEGIN{printf "patch_apply_64MiB_peak_kib ours=%d peer=%d ratio=%.3f\n", o, p, o/p}'
