#!/usr/bin/env bash
# A load test of the devserver's game server: 200 real-time clients exchanging 100-byte messages
# for 10 s (each keeps one echo under way; every 50 ms one of them broadcasts to all the others).
# It fails unless every echo and every broadcast arrived and no client was disconnected, and
# reports the messages received per second.
set -euo pipefail
source "$(dirname "$0")/../net/gameserver.sh" netload

read -r rate received lost failures < <("$BIN/bench_net" load "$game" 200 10) || true
[ "${lost:-1}" = 0 ] && [ "${failures:-1}" = 0 ] || { echo "netload: lost=${lost:-?} disconnected=${failures:-?}" >&2; exit 1; }
echo "net_load_200_clients_10s_messages_per_second ours=$rate peer=- ratio=- received=$received lost=$lost disconnected=$failures"
