#!/usr/bin/env bash
# 100,000 moving batched sprites sharing one texture: CPU time per frame (moving them, refilling the
# shared mesh, uploading it) against a plain copy of the moved vertex bytes (and the moves and the
# pass apart against the same copy) and against one mesh and draw call per sprite; draw calls per
# frame; the quadtree's 100,000 rects and 10,000 area queries against a linear scan. Times are the
# best of several repetitions.
set -euo pipefail
out="$WORK/sprites_bench.json"
"$BIN/bench_sprites" --benchmark_format=json --benchmark_repetitions=3 >"$out"
python3 - "$out" <<'PY'
import json, sys
best, draws = {}, {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"].split("/")[0]
    ms = b["real_time"] if b["time_unit"] == "ms" else b["real_time"] / 1e6
    best[name] = min(ms, best.get(name, ms))
    if "draws_per_frame" in b:
        draws[name] = b["draws_per_frame"]
batched, copy, mesh = best["BM_BatchedSpritesFrame"], best["BM_PlainVertexCopy"], best["BM_MeshPerSpriteFrame"]
print(f"sprites_batched_frame_ms ours={batched:.3f} peer={copy:.3f} ratio={batched / copy:.2f}")
# The frame's parts against the same copy: the moves through the position setter alone, and
# the pass that refills and uploads the shared mesh after them.
moves, pass_ = best["BM_BatchedSpritesMovesOnly"], best["BM_BatchedSpritesPassOnly"]
print(f"sprites_moves_only_ms ours={moves:.3f} peer={copy:.3f} ratio={moves / copy:.2f}")
print(f"sprites_pass_only_ms ours={pass_:.3f} peer={copy:.3f} ratio={pass_ / copy:.2f}")
print(f"sprites_vs_mesh_per_sprite_ms ours={batched:.3f} peer={mesh:.3f} ratio={batched / mesh:.3f}")
db, dm = draws["BM_BatchedSpritesFrame"], draws["BM_MeshPerSpriteFrame"]
print(f"sprites_draw_calls_per_frame ours={db:.0f} peer={dm:.0f} ratio={db / dm:.6f}")
q, lin = best["BM_QTreeInsertAndQuery"], best["BM_LinearScanQuery"]
print(f"qtree_100k_rects_10k_queries_ms ours={q:.2f} peer={lin:.2f} ratio={q / lin:.4f}")
PY
