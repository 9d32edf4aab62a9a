#!/usr/bin/env bash
# Text: a paragraph wrapped and laid out into quads against HarfBuzz shaping it twice (what
# measuring and placing cannot avoid), and a label filled again with nothing changed against one
# laid out anew; microseconds per item, the best of several repetitions.
set -euo pipefail
out="$WORK/text_bench.json"
"$BIN/text_bench" --benchmark_format=json --benchmark_min_time=0.2 --benchmark_repetitions=5 >"$out"
python3 - "$out" <<'PY'
import json, sys
best = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    us = 1e6 / b["items_per_second"]
    best[b["run_name"]] = min(us, best.get(b["run_name"], us))
for label, ours, peer in [("text_layout_paragraph_us", "BM_LayoutParagraph", "BM_HarfBuzzShapeParagraph"),
                          ("text_label_unchanged_us", "BM_LabelFillUnchanged", "BM_LabelFillNewText")]:
    o, p = best[ours], best[peer]
    print(f"{label} ours={o:.3f} peer={p:.3f} ratio={o / p:.3f}")
PY
