#!/usr/bin/env bash
# The UI kit's draw lists: 1,000 sprites rebuilt in one frame against a plain copy of the vertex
# bytes they make; ten of them changed against the same copy; the same panel with nothing changed
# (and with only other objects moving) against the full rebuild; the draw calls of the
# 1,000-sprite panel and of the sample's login screen.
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
    counters.update({k: v for k, v in b.items() if k in ("login_screen", "thousand_widgets")})
rebuild = best["BM_UiRebuildAllWidgets"]
ten = best["BM_UiRebuildTenWidgets"]
copy = best["BM_PlainCopyOfTheVertexBytes"]
still = best["BM_UiNothingChanged"]
scan = best["BM_UiNothingChangedInThePanelWhileOthersMove"]
print(f"ui_rebuild_1000_widgets_us ours={rebuild / 1e3:.1f} peer={copy / 1e3:.2f} ratio={rebuild / copy:.1f}")
print(f"ui_ten_of_1000_changed_vs_copy_us ours={ten / 1e3:.2f} peer={copy / 1e3:.2f} ratio={ten / copy:.2f}")
print(f"ui_unchanged_vs_rebuild_us ours={still / 1e3:.3f} peer={rebuild / 1e3:.1f} ratio={still / rebuild:.4f}")
print(f"ui_unchanged_others_moving_vs_rebuild_us ours={scan / 1e3:.1f} peer={rebuild / 1e3:.1f} ratio={scan / rebuild:.3f}")
print(f"ui_draw_calls login_screen={int(counters['login_screen'])} thousand_widgets={int(counters['thousand_widgets'])}")
PY
