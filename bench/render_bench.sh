#!/usr/bin/env bash
# Entry layout beside QTextLayout, in one run.
#
# The German-English and Japanese-English dictd dictionaries
# (dict-freedict-deu-eng, dict-freedict-jpn-eng) are imported with
# `qnconv32 -c`; 10,000 of their entries (half from each, spread evenly)
# are laid out into a 600-pixel column with the renderer's layout and Qt
# metrics, and broken into lines by QTextLayout at the same width and font
# with the mark-up stripped. Prints entries per second of both, the ratio
# and the machine load.
#   BUILD_DIR  an optimised build folder (default: build-release/ of the
#              checkout, configured with CMAKE_BUILD_TYPE=Release)
#   ENTRIES    entries to lay out (default 10000)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
ENTRIES="${ENTRIES:-10000}"

BUILD_DIR="$BUILD" "$ROOT/scripts/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
QNCONV="$BUILD/bin/qnconv32"
DRIVER="$BUILD/bench/bench_render_layout"

work_folder
cd "$WORK"
private_home
export QT_QPA_PLATFORM=offscreen

import_freedict "$ROOT" "$QNCONV" deu-eng jpn-eng

"$DRIVER" --entries "$ENTRIES" deu-eng.dic jpn-eng.dic --benchmark_format=json --benchmark_min_time=2 \
    > result.json 2>/dev/null

load=$(uptime)
python3 - result.json "$ENTRIES" "$load" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
q, t = runs["qarn"], runs["qtextlayout"]
print(f"{sys.argv[2]} entries into a 600-pixel column")
for name, b in (("qarn LayoutText", q), ("QTextLayout", t)):
    print(f"{name:16} {b['items_per_second']:12,.0f} entries/s  {b['lines_per_entry']:.2f} lines an entry")
print(f"time ratio qarn / QTextLayout: {t['items_per_second'] / q['items_per_second']:.2f} (target at most 1.5)")
print("load:", sys.argv[3].strip())
PY
