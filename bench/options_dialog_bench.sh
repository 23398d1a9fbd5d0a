#!/usr/bin/env bash
# The options dialog opened on its font page beside the toolkit's font
# dialog, each in a fresh process (the font database read anew), ten runs
# of each interleaved in one run; prints the medians, the ratio, the target
# (at most 1.5) and the load.
#   BUILD_DIR  an optimised build folder (default: build/ of the checkout)
#   RUNS       runs of each (default 10)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"
RUNS="${RUNS:-10}"
bench_build "$BUILD" -- bench_options_dialog
work_folder
private_home
export QT_QPA_PLATFORM=offscreen
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for _ in $(seq "$RUNS"); do
    echo "options $("$BUILD/bench/bench_options_dialog" options 2>/dev/null)"
    echo "fontdialog $("$BUILD/bench/bench_options_dialog" fontdialog 2>/dev/null)"
done > "$WORK/result.txt"
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
python3 - "$WORK/result.txt" "$load_before" "$load_after" "$(nproc)" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    kind, us = line.split()
    runs.setdefault(kind, []).append(int(us) / 1000)
med = {k: statistics.median(v) for k, v in runs.items()}
for k, name in (("options", "options dialog, font page painted"), ("fontdialog", "toolkit font dialog painted")):
    v = runs[k]
    print(f"{name:36} median {med[k]:7.1f} ms  min {min(v):7.1f}  max {max(v):7.1f}  ({len(v)} runs)")
print(f"ratio {med['options'] / med['fontdialog']:.2f} (target <= 1.5)")
print(f"load {sys.argv[2]} -> {sys.argv[3]} on {sys.argv[4]} cores")
PY
