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
# full repaint and the machine load.
#   BUILD_DIR  an optimised build folder (default: build/ of the checkout,
#              whose default build type is RelWithDebInfo)
#   STEPS      line steps (default 10000)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"
STEPS="${STEPS:-10000}"

cmake -S "$ROOT" -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" --target bench_wordlist qnconv32 qarn_data >/dev/null
QNCONV="$BUILD/bin/qnconv32"
DRIVER="$BUILD/bench/bench_wordlist"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
export XDG_CONFIG_HOME="$WORK/.config" HOME="$WORK" QT_QPA_PLATFORM=offscreen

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
print(f"  p99 / 60 Hz frame: {s['p99_us'] / frame:.3f} (target at most 0.12, p99 at most 2 ms)")
if "scroll_steps" in s:
    print(f"  steps that scrolled: {int(s['scroll_steps'])}, p50 {s['scroll_p50_us'] / 1000:.3f} ms,"
          f" p99 {s['scroll_p99_us'] / 1000:.3f} ms, {s['scroll_lines']:.2f} entries drawn each")
unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[r.get("time_unit", "ns")]
print(f"full repaint of the view ({int(r['lines'])} entries): {r['real_time'] * unit:.3f} ms")
print("load:", sys.argv[2].strip())
PY
