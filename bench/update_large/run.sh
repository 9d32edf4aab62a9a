#!/usr/bin/env bash
# A fresh install of the large content (scripts/content.sh --large: ~300 bundles, ~200 MiB) from
# the loopback devserver, against the pipeline of bench/lib/fresh_install.sh over the same files:
# at the default 30 frames a second and at 1000, the client's peak memory, and how many files
# decoding at once ("download.decodes_at_once") suits this machine. Wall-clock seconds, medians.
#   RUNS (3): runs per figure; DECODES ("1 2 4 8"): the values tried; LARGE_ARGS: for content.sh
set -euo pipefail
: "${BIN:?}" "${WORK:?}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/bench/lib/fresh_install.sh"
runs=${RUNS:-3}
dir="$WORK/update_large"
mkdir -p "$dir"
# The content build is kept between runs of the bench (it takes a minute or two).
# shellcheck disable=SC2086
bash "$here/scripts/content.sh" --large ${LARGE_ARGS:-} "$WORK/large-content" "$BIN/bundletool" > "$dir/content.out"
install_serve "$WORK/large-content" "$dir"
rm -rf "$dir/learn"
install_learn "$dir/learn"
rm -rf "$dir/learn"

timed() {  # $1: label, then client options; prints seconds, keeps the peak memory in $dir/$1.kib
  local label=$1 t0 t1
  shift
  rm -rf "${dir:?}/$label"
  t0=$(now)
  /usr/bin/time -f %M -o "$dir/$label.kib" bash -c 'source "$0"; BIN=$1 install_package=$2 install_content=$3 base=$4; shift 4; install_ours "$@"' \
    "$here/bench/lib/fresh_install.sh" "$BIN" "$install_package" "$install_content" "$base" "$dir/$label" "$@"
  t1=$(now)
  seconds "$t0" "$t1"
  rm -rf "${dir:?}/$label"
}
median_of() {  # $1: label, then client options; the median of $runs runs
  local label=$1 i
  shift
  for i in $(seq "$runs"); do timed "$label$i" "$@"; done | median
}

peer_times=()
for i in $(seq "$runs"); do
  rm -rf "$dir/peer$i"
  t0=$(now); install_peer "$dir/peer$i"; t1=$(now)
  peer_times+=("$(seconds "$t0" "$t1")")
  [ "$i" = 1 ] || rm -rf "$dir/peer$i"
done
peer=$(printf '%s\n' "${peer_times[@]}" | median)

# Decodes at once, at 1000 frames a second (where they matter most); the best is kept.
best=1 best_time=
for n in ${DECODES:-1 2 4 8}; do
  t=$(median_of "decodes$n-" --fps 1000 --set "download.decodes_at_once=$n")
  awk -v o="$t" -v p="$peer" -v n="$n" 'BEGIN{printf "update_large_fps1000_decodes%d ours=%.3f peer=%.3f ratio=%.2f\n", n, o, p, o/p}'
  if [ -z "$best_time" ] || awk -v a="$t" -v b="$best_time" 'BEGIN{exit !(a < b)}'; then best=$n best_time=$t; fi
done

default=$(median_of default)
awk -v o="$default" -v p="$peer" 'BEGIN{printf "update_large ours=%.3f peer=%.3f ratio=%.2f\n", o, p, o/p}'
tuned=$(median_of tuned --set "download.decodes_at_once=$best")
awk -v o="$tuned" -v p="$peer" -v n="$best" 'BEGIN{printf "update_large_decodes%d ours=%.3f peer=%.3f ratio=%.2f\n", n, o, p, o/p}'
fast=$(median_of fast --fps 1000)
awk -v o="$fast" -v p="$peer" 'BEGIN{printf "update_large_fps1000 ours=%.3f peer=%.3f ratio=%.2f\n", o, p, o/p}'

# The stored bundles are the build's, as the pipeline's are.
rm -rf "$dir/check"
install_ours "$dir/check" --log info
install_compare "$dir/check" "$dir/peer1"
# How busy the one decoding lane of the default was, from its first decode to its last.
lane=$(sed -n 's/.*Decoding: \([0-9]*\) files, \([0-9]*\) at once, busy \([0-9.]*\) s of the \([0-9.]*\) s .*(\([0-9]*\)%)/\5 \1 \2 \3 \4/p' "$dir/check.out" | tail -1)
read -r busy files once held span <<< "${lane:-- - - - -}"
echo "update_large_decode_lane_busy_percent ours=$busy peer=- ratio=- ($files files, $once at once: busy $held s of $span s)"
peak=$(cat "$dir"/default*.kib | sort -n | tail -1)
echo "update_large_peak_kib ours=$peak peer=- ratio=- (client, default settings, 30 fps)"
echo "update_large_load $(cut -d' ' -f1-3 /proc/loadavg) (load average when done; $(nproc) cores)"
rm -rf "$dir/check" "$dir/peer1"
