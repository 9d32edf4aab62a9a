#!/usr/bin/env bash
# A load test of the devserver's game server: 200 real-time clients exchanging 100-byte messages
# for 10 s (each keeps one echo under way; every 50 ms one of them broadcasts to all the others).
# It fails unless every echo and every broadcast arrived and no client was disconnected, and
# reports the messages received per second.
set -euo pipefail
: "${BIN:?}" "${WORK:?}"
dir="$WORK/netload"
mkdir -p "$dir/build/cdn/android"
printf 'x,,0,1,1,0=\n' > "$dir/build/serverlist"

"$BIN/devserver" --content "$dir/build" --port 0 --game-port 0 > "$dir/server.out" 2> /dev/null &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q '^game ' "$dir/server.out" 2>/dev/null && break; sleep 0.05; done
game=$(sed -n 's|^game tcp://||p' "$dir/server.out")
[ -n "$game" ] || { echo "netload: the game server did not start" >&2; exit 1; }

read -r rate received lost failures < <("$BIN/bench_net" load "$game" 200 10) || true
[ "${lost:-1}" = 0 ] && [ "${failures:-1}" = 0 ] || { echo "netload: lost=${lost:-?} disconnected=${failures:-?}" >&2; exit 1; }
echo "net_load_200_clients_10s_messages_per_second ours=$rate peer=- ratio=- received=$received lost=$lost disconnected=$failures"
