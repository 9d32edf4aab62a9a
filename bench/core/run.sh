#!/usr/bin/env bash
# The frame loop against bare loops: per-component Update and per-routine resume, in ns per item.
# Each figure is the best of several repetitions, which is the least disturbed by other load.
set -euo pipefail
out="$WORK/core_bench.json"
"$BIN/core_bench" --benchmark_format=json --benchmark_min_time=0.2 --benchmark_repetitions=7 >"$out"
python3 - "$out" <<'PY'
import json, sys
best = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    ns = 1e9 / b["items_per_second"]
    best[b["run_name"]] = min(ns, best.get(b["run_name"], ns))
for label, ours, peer in [("core_update_per_component_ns", "BM_WorldStepEmptyUpdate", "BM_VirtualUpdateLoop"),
                          ("core_routine_next_frame_ns", "BM_WorldStepRoutinesNextFrame", "BM_FunctionCallbacks")]:
    o, p = best[ours], best[peer]
    print(f"{label} ours={o:.3f} peer={p:.3f} ratio={o / p:.2f}")
PY
