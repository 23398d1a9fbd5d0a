#!/usr/bin/env bash
# The search inside linked files beside ripgrep, in one run.
#
# bench_linked_files writes 2,000 text files of about 50 KB (100 MB in all;
# half UTF-8, half Shift_JIS) and a dictionary of 2,000 entries that link
# one file each. Each query then runs
#   - through the engine as the search front end runs it (mode 0x2000000,
#     single-threaded, all hits stepped through): each linked file decoded
#     by the code converter line by line until a line matches;
#   - through `rg -l -j1 -F` over the UTF-8 files plus `rg -l -j1 -F
#     -E shift_jis` over the Shift_JIS files (the time is the sum).
# The counts (entries = files) must agree; each time is the best of REPEAT
# rounds. Prints a table, the ratio and the machine load.
#   BUILD_DIR  an optimised build folder (default: build-release/ of the
#              checkout, configured with CMAKE_BUILD_TYPE=Release)
#   REPEAT     rounds of runs per query and tool (default 5)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
REPEAT="${REPEAT:-5}"

need_packages rg ripgrep

BUILD_DIR="$BUILD" "$ROOT/scripts/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
DRIVER="$BUILD/bench/bench_linked_files"
NKF="$BUILD/bin/nkfu.dll"

work_folder
cd "$WORK"
private_home
"$DRIVER" make "$WORK"
bytes=$(cat "$WORK/utf8.list" "$WORK/sjis.list" | xargs stat -c %s | awk '{ s += $1 } END { print s }')
# Files read once before timing, as for every run after the first.
cat "$WORK"/links/* > /dev/null

QUERIES=(needle 探索語 absentword ファイル)
"$DRIVER" search --repeat "$REPEAT" "$NKF" "$WORK" "${QUERIES[@]}" > engine.txt

python3 - "$WORK" "$REPEAT" "${QUERIES[@]}" > rg.txt <<'PY'
import subprocess, sys, time
work, repeat, queries = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
utf8 = open(f"{work}/utf8.list").read().split()
sjis = open(f"{work}/sjis.list").read().split()
for q in queries:
    best, files = 1e9, 0
    for _ in range(repeat):
        t = time.perf_counter()
        a = subprocess.run(["rg", "-l", "-j1", "-F", "-e", q, *utf8], capture_output=True, text=True)
        b = subprocess.run(["rg", "-l", "-j1", "-F", "-E", "shift_jis", "-e", q, *sjis], capture_output=True, text=True)
        best = min(best, time.perf_counter() - t)
        files = len(a.stdout.split()) + len(b.stdout.split())
    print(q, files, f"{best:.6f}", sep="\t")
PY

load=$(uptime)
python3 - engine.txt rg.txt "$bytes" "$load" <<'PY'
import sys
engine = [l.rstrip("\n").split("\t") for l in open(sys.argv[1])]
rg = [l.rstrip("\n").split("\t") for l in open(sys.argv[2])]
print(f"2000 entries linking {int(sys.argv[3]) / 1e6:.1f} MB of text files; best of runs, milliseconds")
print(f"{'query':12} {'hits':>6} {'qarn':>9} {'rg -l -j1':>10} {'ratio':>7}")
agree, total_e, total_r = True, 0.0, 0.0
for e, r in zip(engine, rg):
    he, te, hr, tr = int(e[1]), float(e[2]), int(r[1]), float(r[2])
    agree &= he == hr
    total_e += te
    total_r += tr
    mark = "" if he == hr else f"  MISMATCH {he} {hr}"
    print(f"{e[0]:12} {he:6} {te*1e3:9.1f} {tr*1e3:10.1f} {te/tr:7.2f}{mark}")
print(f"{'total':12} {'':6} {total_e*1e3:9.1f} {total_r*1e3:10.1f} {total_e/total_r:7.2f}")
print("hit counts agree" if agree else "HIT COUNTS DIFFER")
print("load:", sys.argv[4].strip())
sys.exit(0 if agree else 1)
PY
