#!/usr/bin/env bash
# Line steps through a page of the word list, and one full repaint of it.
#
# The German-English and Japanese-English dictd dictionaries
# (dict-freedict-deu-eng, dict-freedict-jpn-eng) are imported with
# `qnconv32 -c` and opened as one group in a page of 960 × 720 pixels on
# the offscreen platform; a full pool of 256 entries (half German, half
# Japanese) is stepped through line by line, down and back up, with
# painting into the view's backing image. Prints p50 and p99 per step
# (target: p99 at most 2 ms), the steps that scrolled, the time of one
# full repaint from the layouts the page keeps and of one with every line
# laid out anew, and the machine load.
#   BUILD_DIR  an optimised build folder (default: build/ of the checkout,
#              whose default build type is RelWithDebInfo)
#   STEPS      line steps (default 10000)
#   CALLGRIND_STEPS  when set, also counts the instructions of that many
#              line steps under callgrind (installs valgrind when missing);
#              counts are steadier than times on a busy machine
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"
STEPS="${STEPS:-10000}"

cmake -S "$ROOT" -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" --target bench_wordlist qnconv32 qarn_data >/dev/null
QNCONV="$BUILD/bin/qnconv32"
DRIVER="$BUILD/bench/bench_wordlist"

work_folder
cd "$WORK"
private_home
export QT_QPA_PLATFORM=offscreen

import_freedict "$ROOT" "$QNCONV" deu-eng jpn-eng

load=$(uptime)
"$DRIVER" --steps "$STEPS" deu-eng.dic jpn-eng.dic --benchmark_format=json > result.json 2>/dev/null

python3 - result.json "$load" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
s, r = runs["line_steps"], runs["full_repaint"]
frame = 1e6 / 60
print(f"{int(s['steps'])} line steps through 256 entries")
print(f"  per step      p50 {s['p50_us'] / 1000:.3f} ms   p99 {s['p99_us'] / 1000:.3f} ms   max {s['max_us'] / 1000:.3f} ms")
if "cpu_p50_us" in s:
    print(f"  thread time   p50 {s['cpu_p50_us'] / 1000:.3f} ms   p99 {s['cpu_p99_us'] / 1000:.3f} ms"
          " (without the waits of a busy machine)")
print(f"  p99 / 60 Hz frame: {s['p99_us'] / frame:.3f} (target at most 0.12, p99 at most 2 ms)")
if "scroll_steps" in s:
    print(f"  steps that scrolled: {int(s['scroll_steps'])}, p50 {s['scroll_p50_us'] / 1000:.3f} ms,"
          f" p99 {s['scroll_p99_us'] / 1000:.3f} ms, {s['scroll_lines']:.2f} entries drawn each")
if "layouts_found" in s:
    print(f"  fields from kept layouts: {int(s['layouts_found'])}, laid out anew: {int(s['layouts_made'])}")
def ms(b):
    return b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
print(f"full repaint of the view ({int(r['lines'])} entries): {ms(r):.3f} ms")
if "full_repaint_anew" in runs:
    print(f"  laid out anew: {ms(runs['full_repaint_anew']):.3f} ms")
print("load:", sys.argv[2].strip())
PY

if [ -n "${CALLGRIND_STEPS:-}" ]; then
    command -v valgrind >/dev/null || install_missing valgrind
    valgrind --tool=callgrind --callgrind-out-file="$WORK/callgrind.out" --collect-atstart=no \
        '--toggle-collect=*LineSteps*' "$DRIVER" --steps "$CALLGRIND_STEPS" deu-eng.dic jpn-eng.dic \
        --benchmark_filter=line_steps >/dev/null 2>&1
    ir=$(callgrind_annotate "$WORK/callgrind.out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
    echo "callgrind: $CALLGRIND_STEPS line steps, $ir instructions ($((ir / CALLGRIND_STEPS)) a step)"
fi
