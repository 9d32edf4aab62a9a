#!/usr/bin/env bash
# The sound device (OpenAL Soft, a loopback device mixing on demand) with 64 sources playing at
# once: CPU milliseconds per second of sound, against the second of real time it must fit in
# (the ratio is the share of one core). And a SoundManager Play called from a script, against a
# bare bound call with the same four arguments, in ns per call. Best of several repetitions.
set -euo pipefail
: "${BIN:?}" "${WORK:?}"
out="$WORK/sound_bench.json"
CLIENT_LOG=off "$BIN/bench_sound" --benchmark_format=json --benchmark_min_time=0.2 --benchmark_repetitions=5 >"$out"
python3 - "$out" <<'PY'
import json, sys
best = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    if "items_per_second" in b:
        value = 1e9 / b["items_per_second"]
    else:
        value = b["cpu_time"]  # milliseconds per iteration: one second of sound
    best[b["run_name"]] = min(value, best.get(b["run_name"], value))
mix = best["BM_Mix64Sources"]
print(f"sound_mix_64_sources_cpu_ms_per_s ours={mix:.2f} peer=1000 ratio={mix / 1000:.4f}")
o, p = best["BM_LuaPlay"], best["BM_LuaBareCall"]
print(f"sound_lua_play_call_ns ours={o:.1f} peer={p:.1f} ratio={o / p:.2f}")
PY
