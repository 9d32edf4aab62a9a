#!/usr/bin/env bash
# The script host against hand-written Lua C API code doing the same work, in ns per item:
# a behaviour's per-frame Update (10,000 behaviours) against a bare lua_pcall of the same
# function; a bound two-number method and a property read against hand-written lua_CFunctions;
# Fetch of a module against loading and running its bytes; require of 1,000 modules from memory
# against a hand-written searcher. Each figure is the best of several repetitions.
set -euo pipefail
: "${BIN:?}" "${WORK:?}"
out="$WORK/lua_bench.json"
CLIENT_LOG=off "$BIN/bench_lua" --benchmark_format=json --benchmark_min_time=0.2 --benchmark_repetitions=5 >"$out"
python3 - "$out" <<'PY'
import json, sys
best = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    ns = 1e9 / b["items_per_second"]
    best[b["run_name"]] = min(ns, best.get(b["run_name"], ns))
for label, ours, peer in [("lua_behaviour_update_ns", "BM_BehaviourUpdate", "BM_BarePcallUpdate"),
                          ("lua_bound_method_call_ns", "BM_BoundMethodCall", "BM_HandMethodCall"),
                          ("lua_property_read_ns", "BM_BoundPropertyRead", "BM_HandPropertyRead"),
                          ("lua_fetch_module_ns", "BM_Fetch", "BM_BareLoadAndRun"),
                          ("lua_require_1000_modules_ns", "BM_Require1000", "BM_BareRequire1000")]:
    o, p = best[ours], best[peer]
    print(f"{label} ours={o:.1f} peer={p:.1f} ratio={o / p:.2f}")
PY
