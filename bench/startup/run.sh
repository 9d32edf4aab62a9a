#!/usr/bin/env bash
# Start-up of a fresh install: the client from its start until the game has started and every
# download has ended (real clock, default frame rate), against a shell pipeline that fetches the
# same files from the same loopback devserver with `curl --parallel --parallel-max 3`, unpacks
# them with `xz --format=lzma -d` and patches with `bspatch`. Wall-clock seconds, median of five.
# Then a second start with nothing to fetch: from the process's start to the game started.
set -euo pipefail
: "${BIN:?}" "${WORK:?}"
here="$(cd "$(dirname "$0")/../.." && pwd)"
source "$here/bench/lib/fresh_install.sh"
dir="$WORK/startup"
rm -rf "$dir"
mkdir -p "$dir"
bash "$here/scripts/content.sh" "$dir/content" "$BIN/bundletool" > /dev/null
install_serve "$dir/content" "$dir"
install_learn "$dir/learn"

ours_times=() fast_times=() peer_times=() again_times=() again_frames=()
for i in 1 2 3 4 5; do
  rm -rf "$dir/ours$i" "$dir/fast$i" "$dir/peer$i"
  t0=$(now); install_ours "$dir/ours$i"; t1=$(now)
  ours_times+=("$(seconds "$t0" "$t1")")
  # The same start-up with frames as fast as they come: what is left is the client's own work.
  t0=$(now); install_ours "$dir/fast$i" --fps 1000; t1=$(now)
  fast_times+=("$(seconds "$t0" "$t1")")
  t0=$(now); install_peer "$dir/peer$i"; t1=$(now)
  peer_times+=("$(seconds "$t0" "$t1")")
  # Started again: nothing to fetch.
  t0=$(now); install_ours "$dir/ours$i" --log info --until game; t1=$(now)
  again_times+=("$(seconds "$t0" "$t1")")
  again_frames+=("$(sed -n 's/.*ran \([0-9]*\) frames.*/\1/p' "$dir/ours$i.out" | tail -1)")
done
install_compare "$dir/ours1" "$dir/peer1"
ours=$(printf '%s\n' "${ours_times[@]}" | median)
fast=$(printf '%s\n' "${fast_times[@]}" | median)
peer=$(printf '%s\n' "${peer_times[@]}" | median)
again=$(printf '%s\n' "${again_times[@]}" | median)
again_f=$(printf '%s\n' "${again_frames[@]}" | median)
awk -v o="$ours" -v p="$peer" 'BEGIN{printf "startup ours=%.3f peer=%.3f ratio=%.2f\n", o, p, (p > 0 ? o/p : 0)}'
awk -v o="$fast" -v p="$peer" 'BEGIN{printf "startup_fps1000 ours=%.3f peer=%.3f ratio=%.2f\n", o, p, (p > 0 ? o/p : 0)}'
# The client's time over the pipeline's, in frames of the default 30 a second.
awk -v o="$ours" -v p="$peer" 'BEGIN{printf "startup_extra_frames_at_30fps ours=%.1f peer=0 ratio=-\n", (o - p) * 30}'
# A second start (nothing to fetch), from the process's start to the game started; no peer.
echo "startup_second_start_seconds ours=$again peer=- ratio=- (frames $again_f)"
