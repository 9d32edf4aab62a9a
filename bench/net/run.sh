#!/usr/bin/env bash
# The real-time client against the plain alternatives: echo round trips of 100-byte messages with
# the devserver's game server, through the client and through a bare blocking socket (best of
# five of 20000 round trips each); and 50 gzip messages of 1 MiB received from a loopback sender,
# against zlib inflating the same bytes 50 times (best of five).
set -euo pipefail
source "$(dirname "$0")/../net/gameserver.sh" net

min() { sort -g | head -1; }
ours=$(for _ in 1 2 3 4 5; do "$BIN/bench_net" echo "$game" 20000; done | min)
peer=$(for _ in 1 2 3 4 5; do "$BIN/bench_net" bare "$game" 20000; done | min)
awk -v o="$ours" -v p="$peer" 'BEGIN{printf "net_echo_100B_20000_round_trips_seconds ours=%.3f peer=%.3f ratio=%.3f\n", o, p, (p > 0 ? o/p : 0)}'

best_ours="" best_peer=""
for _ in 1 2 3 4 5; do
  read -r o p packed < <("$BIN/bench_net" gzip 50)
  if [ -z "$best_ours" ] || awk -v a="$o" -v b="$best_ours" 'BEGIN{exit !(a<b)}'; then best_ours=$o; fi
  if [ -z "$best_peer" ] || awk -v a="$p" -v b="$best_peer" 'BEGIN{exit !(a<b)}'; then best_peer=$p; fi
done
awk -v o="$best_ours" -v p="$best_peer" 'BEGIN{printf "net_gzip_1MiB_50_messages_seconds ours=%.3f peer=%.3f ratio=%.3f\n", o, p, (p > 0 ? o/p : 0)}'
