#!/usr/bin/env bash
# The UI kit's draw lists: a panel of 1,000 widgets (500 sprites, 500 labels) in which every
# widget changes in one frame, each kind of change against a plain copy of the panel's vertex
# bytes (see UiBench.cpp for what each kind rewrites); ten of them recoloured against the same
# copy; the same panel with nothing changed (and with only other objects moving) against a full
# regeneration; the draw calls of the 1,000-widget panel and of the sample's login screen.
# (bench/ui/instructions.sh counts the instructions of one frame of each kind.)
set -euo pipefail
out="$WORK/ui_bench.json"
"$BIN/bench_ui" --benchmark_format=json --benchmark_min_time=0.2 --benchmark_repetitions=5 >"$out" 2>/dev/null
python3 - "$out" <<'PY'
import json, sys
best, counters = {}, {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    best[b["run_name"]] = min(b["cpu_time"], best.get(b["run_name"], b["cpu_time"]))
    counters.update({k: v for k, v in b.items() if k in ("login_screen", "thousand_widgets", "vertices")})
copy = best["BM_PlainCopyOfTheVertexBytes"]
regen = best["BM_UiRegenerateAllWidgets"]
for kind, name in (("moved", "BM_UiMoveAllWidgets"), ("recoloured", "BM_UiRecolourAllWidgets"),
                   ("regenerated", "BM_UiRegenerateAllWidgets"), ("resized", "BM_UiResizeAllWidgets"),
                   ("text_changed", "BM_UiNewTextInAllLabels")):
    t = best[name]
    print(f"ui_1000_widgets_{kind}_vs_copy_us ours={t / 1e3:.1f} peer={copy / 1e3:.2f} ratio={t / copy:.1f}")
ten = best["BM_UiRecolourTenWidgets"]
print(f"ui_ten_of_1000_recoloured_vs_copy_us ours={ten / 1e3:.2f} peer={copy / 1e3:.2f} ratio={ten / copy:.2f}")
still = best["BM_UiNothingChanged"]
scan = best["BM_UiNothingChangedInThePanelWhileOthersMove"]
print(f"ui_unchanged_vs_regenerated_us ours={still / 1e3:.3f} peer={regen / 1e3:.1f} ratio={still / regen:.4f}")
print(f"ui_unchanged_others_moving_vs_regenerated_us ours={scan / 1e3:.3f} peer={regen / 1e3:.1f} ratio={scan / regen:.4f}")
print(f"ui_vertices thousand_widgets={int(counters['vertices'])}")
print(f"ui_draw_calls login_screen={int(counters['login_screen'])} thousand_widgets={int(counters['thousand_widgets'])}")
PY
