#!/usr/bin/env bash
# The frame loop against bare loops: per-component Update and per-routine resume, in ns per item.
set -euo pipefail
out="$WORK/core_bench.json"
"$BIN/core_bench" --benchmark_format=json --benchmark_min_time=0.3 --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true >"$out"
python3 - "$out" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
def per_item(name):
    return 1e9 / runs[name]["items_per_second"]
for label, ours, peer in [("core_update_per_component_ns", "BM_WorldStepEmptyUpdate", "BM_VirtualUpdateLoop"),
                          ("core_routine_next_frame_ns", "BM_WorldStepRoutinesNextFrame", "BM_FunctionCallbacks")]:
    o, p = per_item(ours), per_item(peer)
    print(f"{label} ours={o:.3f} peer={p:.3f} ratio={o / p:.2f}")
PY
