#!/usr/bin/env bash
# Full-text search of a real dictionary beside ripgrep, in one run.
#
# The German-English dictd dictionary (dict-freedict-deu-eng), with a few
# Japanese entries added, is imported with `qnconv32 -c` once as one
# dictionary and once split into four (the entries dealt round-robin); every
# dictionary is exported as UTF-8 text, one entry a line (headword, TAB,
# translation with its line breaks as TABs). Each query of
# bench/fulltext_queries.tsv then runs
#   - through the engine as the word list runs it (MultiQarn, every hit
#     taken through the list's own loop, TSearchHits, the entries of the
#     list's first window read): on the one dictionary single-threaded, and
#     on the group of four with SearchMT on (one worker per dictionary);
#   - through `rg -c`: `rg -j1` on the export of the one dictionary, and rg
#     with its default threads on the four exports.
# The engine runs in-process while rg starts a process for each query: rg
# is also timed, with the same arguments, on an empty file, and the table
# gives its times both with its start-up and less it. The targets' ratios
# (1T/rg-j1, MT/rg-j1) use rg with its start-up, as a user runs it; the
# ratios less it follow beside them. Hit counts must agree (entries =
# lines); each time is the best of REPEAT rounds over all the queries.
# Prints a table, the ratios, the time until the first 50 hits (the word
# list's first screen) and the machine load.
#   BUILD_DIR  an optimised build folder (default: build-release/ of the
#              checkout, configured with CMAKE_BUILD_TYPE=Release)
#   REPEAT     rounds of runs per query and tool (default 7)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
REPEAT="${REPEAT:-7}"
QUERIES="$ROOT/bench/fulltext_queries.tsv"

need_packages "$DICTD.index" dict-freedict-deu-eng rg ripgrep

BUILD_DIR="$BUILD" "$ROOT/scripts/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
QNCONV="$BUILD/bin/qnconv32"
DRIVER="$BUILD/bench/bench_fulltext"
export QARN_BREGONIG="$BUILD/bin/bregonig.dll"

work_folder
cd "$WORK"
private_home

german_english_tsv words.tsv
awk '{ print > ("part" (NR % 4) ".tsv") }' words.tsv
"$QNCONV" -c words.tsv all.dic >/dev/null
"$DRIVER" export all.txt all.dic 2>/dev/null
for p in 0 1 2 3; do
    "$QNCONV" -c "part$p.tsv" "part$p.dic" >/dev/null
    "$DRIVER" export "part$p.txt" "part$p.dic" 2>/dev/null
done
: > empty.txt
entries=$(wc -l < all.txt)
bytes=$(stat -c %s all.txt)

"$DRIVER" search --repeat "$REPEAT" "$QUERIES" all.dic > engine1.txt
"$DRIVER" search --mt --repeat "$REPEAT" "$QUERIES" part0.dic part1.dic part2.dic part3.dic > engine4.txt

# rg: hits (summed over files) and the best wall time of REPEAT rounds
# over all the queries, as the engine's runs are taken.
python3 - "$QUERIES" "$REPEAT" > rg.txt <<'PY'
import subprocess, sys, time
queries, repeat = sys.argv[1], int(sys.argv[2])
runs = []
for line in open(queries, encoding="utf-8"):
    if not line.strip() or line.startswith("#"):
        continue
    name, mode, text = line.rstrip("\n").split("\t", 2)
    mode = int(mode, 16)
    opts = [] if mode & 0x2000 else ["-F"]
    if mode & 0x800:
        opts.append("-i")
    for threads, files in ((["-j1"], ["all.txt"]), ([], ["part0.txt", "part1.txt", "part2.txt", "part3.txt"])):
        runs.append((name, ["rg", "-c", "--no-filename", *threads, *opts, "-e", text, *files]))
    # The same query on an empty file: rg's start-up alone.
    runs.append((name, ["rg", "-c", "--no-filename", "-j1", *opts, "-e", text, "empty.txt"]))
best = [1e9] * len(runs)
hits = [0] * len(runs)
for _ in range(repeat):
    for i, (_, command) in enumerate(runs):
        t = time.perf_counter()
        r = subprocess.run(command, capture_output=True, text=True)
        best[i] = min(best[i], time.perf_counter() - t)
        hits[i] = sum(int(n) for n in r.stdout.split())
for i in range(0, len(runs), 3):
    print(runs[i][0], hits[i], f"{best[i]:.6f}", hits[i + 1], f"{best[i + 1]:.6f}", f"{best[i + 2]:.6f}", sep="\t")
PY

load=$(uptime)
python3 - engine1.txt engine4.txt rg.txt "$entries" "$bytes" "$load" <<'PY'
import math, sys
e1 = [l.rstrip("\n").split("\t") for l in open(sys.argv[1])]
e4 = [l.rstrip("\n").split("\t") for l in open(sys.argv[2])]
rg = [l.rstrip("\n").split("\t") for l in open(sys.argv[3])]
print(f"{sys.argv[4]} entries, {int(sys.argv[5]) / 1e6:.1f} MB of text; best of runs, milliseconds")
print("rg -j1, rg: with their start-up; start: rg -j1 on an empty file (its start-up alone)")
print(f"{'query':22} {'hits':>7} {'qarn 1T':>8} {'qarn MT':>8} {'rg -j1':>8} {'rg':>8} {'start':>6} {'1T/rg-j1':>9} {'MT/rg-j1':>9} "
      f"{'less start':>11} {'MT/1T':>6} {'MT/rg':>6} {'50: 1T':>7} {'50: MT':>7}")
# The targets' ratios use rg with its start-up; "net" ratios less it.
ratios = {"1T/rg-j1": [], "MT/rg-j1": [], "MT/rg": [], "1T/net rg-j1": [], "MT/net rg-j1": []}
sums = [0.0] * 5
agree = True
worst = ("", 0.0)
for a, b, r in zip(e1, e4, rg):
    name, h1, t1, f1 = a[0], int(a[1]), float(a[2]), float(a[3])
    h4, t4, f4 = int(b[1]), float(b[2]), float(b[3])
    hj, tj, hd, td, ts = int(r[1]), float(r[2]), int(r[3]), float(r[4]), float(r[5])
    net = max(tj - ts, 1e-6)
    same = h1 == h4 == hj == hd
    agree &= same
    for k, v in zip(ratios, (t1 / tj, t4 / tj, t4 / td, t1 / net, t4 / net)):
        ratios[k].append(v)
    for i, v in enumerate((t1, t4, tj, td, ts)):
        sums[i] += v
    if t4 / t1 > worst[1]:
        worst = (name, t4 / t1)
    mark = "" if same else f"  MISMATCH {h1} {h4} {hj} {hd}"
    print(f"{name:22} {h1:7} {t1*1e3:8.1f} {t4*1e3:8.1f} {tj*1e3:8.1f} {td*1e3:8.1f} {ts*1e3:6.1f} "
          f"{t1/tj:9.2f} {t4/tj:9.2f} {t1/net:5.2f} {t4/net:5.2f} {t4/t1:6.2f} {t4/td:6.2f} {f1*1e3:7.1f} {f4*1e3:7.1f}{mark}")
print(f"{'total':22} {'':7} {sums[0]*1e3:8.1f} {sums[1]*1e3:8.1f} {sums[2]*1e3:8.1f} {sums[3]*1e3:8.1f} {sums[4]*1e3:6.1f} "
      f"{sums[0]/sums[2]:9.2f} {sums[1]/sums[2]:9.2f}")
print("less start: 1T and MT over rg -j1 less its start-up")
geo = {k: math.exp(sum(map(math.log, v)) / len(v)) for k, v in ratios.items()}
print("geometric mean of the ratios: " + ", ".join(f"{k} {v:.2f}" for k, v in geo.items()))
print(f"highest 1T/rg-j1: {max(ratios['1T/rg-j1']):.2f}; highest 1T/net rg-j1: {max(ratios['1T/net rg-j1']):.2f}; "
      f"highest MT/1T: {worst[1]:.2f} ({worst[0]})")
met = lambda ok: "met" if ok else "NOT MET"
print(f"targets (rg with its start-up): 1T geometric mean {geo['1T/rg-j1']:.3f} <= 0.6: {met(geo['1T/rg-j1'] <= 0.6)}; "
      f"every 1T query <= 1.5 (highest {max(ratios['1T/rg-j1']):.3f}): {met(max(ratios['1T/rg-j1']) <= 1.5)}; "
      f"MT geometric mean {geo['MT/rg-j1']:.3f} <= 0.3: {met(geo['MT/rg-j1'] <= 0.3)}")
print("50: 1T, 50: MT: the time until the first 50 hits were there (the whole search when it has fewer)")
print("hit counts agree" if agree else "HIT COUNTS DIFFER")
print("load:", sys.argv[6].strip())
sys.exit(0 if agree else 1)
PY
