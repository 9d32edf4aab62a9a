#!/usr/bin/env bash
# Instructions per frame of each kind of change in bench_ui, counted by callgrind (stable under
# load, unlike times): every frame function (MoveFrame, RecolourFrame, ...) is counted alone and
# divided by the number of its calls. Needs valgrind. BIN as for run.sh; WORK for the counts.
set -euo pipefail
kinds=${KINDS:-"Move Recolour Regenerate Resize NewText RecolourTen"}
bench_of() {
  case $1 in
    NewText) echo BM_UiNewTextInAllLabels ;;
    RecolourTen) echo BM_UiRecolourTenWidgets ;;
    *) echo "BM_Ui${1}AllWidgets" ;;
  esac
}
for kind in $kinds; do
  valgrind --tool=callgrind --callgrind-out-file="$WORK/callgrind.$kind" --toggle-collect="*::${kind}Frame(*" \
    "$BIN/bench_ui" --benchmark_filter="$(bench_of "$kind")\$" --benchmark_min_time=0.01 >/dev/null 2>&1 &
done
wait
for kind in $kinds; do
  callgrind_annotate --inclusive=yes --tree=caller "$WORK/callgrind.$kind" 2>/dev/null |
    python3 -c '
import re, sys
kind = sys.argv[1]
lines = sys.stdin.read().split("\n")
for i, line in enumerate(lines):
    if re.search(r"\*\s+.*::" + kind + r"Frame\(", line):
        total = int(line.split()[0].replace(",", ""))
        calls, j = 0, i - 1
        while j >= 0 and "<" in lines[j]:
            m = re.search(r"\(([\d,]+)x\)", lines[j])
            calls += int(m.group(1).replace(",", "")) if m else 0
            j -= 1
        print(f"ui_instructions_per_frame kind={kind} frames={calls} per_frame={total // calls} per_widget_of_1000={total / calls / 1000:.0f}")
        break
' "$kind"
done
