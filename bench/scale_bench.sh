#!/usr/bin/env bash
# The engine at 1, 4 and 12 times a real dictionary (16 times on request),
# beside SQLite and ripgrep at the same sizes, in one run.
#
# The German-English dictd dictionary (dict-freedict-deu-eng), as TSV
# (tools/freedict_to_tsv.py), is taken K times: each entry once a copy, the
# copies of an entry one after another, each copy's headword made distinct
# by " !02", " !03"... after it (the first copy keeps its own). The copies'
# keys sort right after the entry's own and in the order they come, before
# any other headword that begins with the entry's (a space and '!' sort
# below the rest of a headword), so that K times the data arrive in the
# order of the original, as a larger dictionary's own entries would: the
# sizes differ in size alone. (A suffix such as " ~2" sorts after "Haus und
# Hof" and " ~10" before " ~2"; those copies arrive out of key order, and
# the import's blocks, split where the file format's writer splits them,
# end up less full the more copies there are: 0.91 at 1x, 0.77 at 12x.)
# At each size:
#   import     `qnconv32 -c` into a new dictionary, and sqlite3 into a
#              WITHOUT ROWID table keyed by the headword (one transaction):
#              wall time and peak memory (of the median of ROUNDS
#              runs), file size, and how much of the
#              file's two fixed areas the dictionary takes: the index area
#              (at most 65,535 blocks, one entry a data block) and the data
#              area (at most 0x200000 blocks);
#   exact      100,000 records' words at random, each looked up with its
#              entry decoded (bench_scale probe), beside SQLite;
#   prefix     the first three characters of 10,000 of those headwords,
#              positioned at and the 50 entries after them read, beside
#              SQLite;
#   full text  one query of each kind of bench/fulltext_queries.tsv on one
#              thread (bench_fulltext search), beside `rg -j1 -c` on a text
#              export of the dictionary (hit counts must agree);
#   check      `qnconv32 -k`: wall time and peak memory;
#   optimise   `qnconv32 -o`: wall time and peak memory, the file's size
#              after it and the full-text queries again on the rewritten
#              file (its blocks packed fuller).
# Then prints each cost at each size, its growth from the first size to the
# last (bound: linear, 17/16 of the sizes' ratio) and the ratios to SQLite
# and rg, and the machine load.
#
# 16 times does not fit in one dictionary: its index area would need about
# 76,000 blocks. The file keeps one index entry (block number and first
# key, about 52 bytes with this data's keys) a data block, and a data block
# of these entries (about 300 bytes each) holds 3 to 7 of them (a block
# grows to two blocks, then splits); 12 times takes 55,700 of the 65,535
# index blocks, and the import of 16 times stops with error 3 after about
# 5.46 of the 6.12 million entries. The optimised file needs as many.
#   BUILD_DIR  an optimised build folder (default: build-release/ of the
#              checkout, configured with CMAKE_BUILD_TYPE=Release)
#   SCALES     the sizes (default "1 4 12 16"; a size whose import fails,
#              as one past the file's index area does, ends the run with
#              what the import reported, and the table covers the sizes
#              before it)
#   WORK_DIR   where the data go (default: a new folder under /tmp; 12 times
#              takes about 7 GB while it is measured)
#   ROUNDS     runs of each import, check and optimisation, of which the
#              median counts (default 5)
#   BUILD_JOBS build jobs (default 5)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
SCALES="${SCALES:-1 4 12 16}"
DICTD=/usr/share/dictd/freedict-deu-eng
QUERIES="$ROOT/bench/fulltext_queries.tsv"
KINDS="rare-kummerspeck common-the phrase-to-be inword-ck nocase-berlin regex-colour japanese-nihon"

need=()
[ -f "$DICTD.index" ] || need+=(dict-freedict-deu-eng)
command -v rg >/dev/null || need+=(ripgrep)
command -v sqlite3 >/dev/null || need+=(sqlite3)
[ -x /usr/bin/time ] || need+=(time)
install_missing "${need[@]}"

# Only what the run needs, on a few cores of a shared machine.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"${BUILD_JOBS:-5}" --target qnconv32 bench_fulltext bench_scale bregonig >/dev/null
QNCONV="$BUILD/bin/qnconv32"
FULLTEXT="$BUILD/bench/bench_fulltext"
SCALE="$BUILD/bench/bench_scale"
[ -x "$SCALE" ] || { echo "bench_scale was not built (SQLite's development files missing?)" >&2; exit 1; }
export QARN_BREGONIG="$BUILD/bin/bregonig.dll"

ROUNDS="${ROUNDS:-5}"

# median < lines of "SEC KB": the line of the median time.
median() {
    sort -g | awk '{ line[NR] = $0 } END { print line[int((NR + 1) / 2)] }'
}

WORK="${WORK_DIR:-$(mktemp -d)}"
mkdir -p "$WORK"
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
export XDG_CONFIG_HOME="$WORK/.config" HOME="$WORK"

# With the Japanese entries that bench/fulltext_bench.sh searches too.
german_english_tsv base.tsv
for kind in $KINDS; do grep -P "^$kind\t" "$QUERIES"; done > queries.tsv


write_import_sql words.tsv import.sql
: > results.tsv
for k in $SCALES; do
    python3 - "$k" base.tsv words.tsv <<'PY'
import sys
k, src, dst = int(sys.argv[1]), sys.argv[2], sys.argv[3]
with open(src, encoding="utf-8") as i, open(dst, "w", encoding="utf-8") as o:
    for line in i:
        head, tab, rest = line.partition("\t")
        if not tab:
            continue
        o.write(line)
        for c in range(2, k + 1):
            o.write(f"{head} !{c:02d}\t{rest}")
PY
    entries=$(wc -l < words.tsv)
    tsv_bytes=$(stat -c %s words.tsv)
    # Each timed step runs ROUNDS times and counts its median run (its time
    # and that run's peak memory): on a shared machine a run of a second
    # takes anywhere from 0.5 to 1 s, and the fastest of a few short runs
    # is luckier than a long run can be.
    : > rounds.txt
    for _ in $(seq "$ROUNDS"); do
        rm -f words.dic
        /usr/bin/time -f "%e %M" -o time.txt "$QNCONV" -c words.tsv words.dic > import.log || true
        read -r sec kb < time.txt
        [ -s words.dic ] && [[ "$sec" =~ ^[0-9.]+$ ]] || { : > rounds.txt; break; }
        echo "$sec $kb" >> rounds.txt
    done
    if [ ! -s rounds.txt ]; then
        # A size past the file's limits (its index area's 65,535 blocks)
        # ends the run: the sizes before it are reported, with the import's
        # last words (its error and the entries it had recorded of how many).
        echo "${k}x: the import of $entries entries failed: $(tr '\r' '\n' < import.log | grep -E 'error=|Recorded=' | tr '\n' ' ')" >&2
        rm -f words.tsv words.dic
        break
    fi
    read -r q_sec q_kb < <(median < rounds.txt)
    for _ in $(seq "$ROUNDS"); do
        rm -f words.sqlite
        measure sh -c 'sqlite3 words.sqlite < import.sql'
    done > rounds.txt
    read -r s_sec s_kb < <(median < rounds.txt)
    q_size=$(stat -c %s words.dic)
    # Header fields 148 (index blocks, 16 bits) and 196 (data blocks).
    q_index=$(od -An -tu2 -j148 -N2 words.dic | tr -d ' ')
    q_data=$(od -An -tu4 -j196 -N4 words.dic | tr -d ' ')
    s_size=$(stat -c %s words.sqlite)
    rm -f words.tsv
    "$SCALE" probe words.dic words.sqlite 100000 > probe.txt
    rm -f words.sqlite
    "$FULLTEXT" export words.txt words.dic 2>/dev/null
    # The searches are timed once what was written is on the disk: the
    # kernel's write-back of a large export or optimised file would share
    # the memory bus with them, the more the larger the size.
    sync
    "$FULLTEXT" search --repeat 3 queries.tsv words.dic > engine.txt
    python3 - queries.tsv words.txt > rg.txt <<'PY'
import subprocess, sys, time
for line in open(sys.argv[1], encoding="utf-8"):
    name, mode, text = line.rstrip("\n").split("\t", 2)
    mode = int(mode, 16)
    opts = [] if mode & 0x2000 else ["-F"]
    if mode & 0x800:
        opts.append("-i")
    best, hits = 1e9, 0
    for _ in range(3):
        t = time.perf_counter()
        r = subprocess.run(["rg", "-c", "-j1", *opts, "-e", text, sys.argv[2]], capture_output=True, text=True)
        best = min(best, time.perf_counter() - t)
        hits = int(r.stdout.strip() or 0)
    print(name, hits, f"{best:.6f}", sep="\t")
PY
    rm -f words.txt
    for _ in $(seq "$ROUNDS"); do measure "$QNCONV" -k words.dic; done > rounds.txt
    read -r k_sec k_kb < <(median < rounds.txt)
    # Each optimisation rewrites a copy of the imported file.
    for _ in $(seq "$ROUNDS"); do
        cp words.dic optimised.dic
        measure "$QNCONV" -o optimised.dic
    done > rounds.txt
    read -r o_sec o_kb < <(median < rounds.txt)
    mv optimised.dic words.dic
    o_size=$(stat -c %s words.dic)
    sync
    "$FULLTEXT" search --repeat 3 queries.tsv words.dic > optimised.txt
    rm -f words.dic
    {
        echo -e "$k\tentries\t$entries"
        echo -e "$k\ttsv\t$tsv_bytes"
        echo -e "$k\timport\t$q_sec\t$s_sec"
        echo -e "$k\timport_kb\t$q_kb\t$s_kb"
        echo -e "$k\tsize\t$q_size\t$s_size"
        echo -e "$k\tareas\t$q_index\t$q_data"
        awk -v k="$k" -F'\t' '{ print k "\t" $1 "\t" $2 "\t" $3 "\t" $4 "\t" $5 }' probe.txt
        paste engine.txt rg.txt | awk -v k="$k" -F'\t' '{ print k "\tq:" $1 "\t" $3 "\t" $7 "\t" $2 "\t" $6 }'
        echo -e "$k\tcheck\t$k_sec"
        echo -e "$k\tcheck_kb\t$k_kb"
        echo -e "$k\toptimise\t$o_sec"
        echo -e "$k\toptimise_kb\t$o_kb"
        echo -e "$k\toptimised_size\t$o_size"
        awk -v k="$k" -F'\t' '{ print k "\to:" $1 "\t" $3 "\t" $2 }' optimised.txt
    } >> results.tsv
done

python3 - results.tsv "$(uptime)" <<'PY'
import sys
rows = {}
scales = []
for line in open(sys.argv[1]):
    f = line.rstrip("\n").split("\t")
    k = int(f[0])
    if k not in scales:
        scales.append(k)
    rows[(k, f[1])] = f[2:]
first, last = scales[0], scales[-1]
grow = last / first
linear = grow * 17 / 16
def get(k, name, i=0):
    return float(rows[(k, name)][i])
head = "".join(f"{str(k) + 'x':>12}" for k in scales)
print(f"{'':34}{head}{'growth':>10}  bound")
def line(label, name, i=0, scale=1.0, fmt="{:12.2f}", bound=None, per_op=False):
    values = [get(k, name, i) * scale for k in scales]
    g = values[-1] / values[0] if values[0] else float("nan")
    mark = ""
    if bound is not None:
        mark = f"  <= {bound:g}: " + ("met" if g <= bound else "NOT MET")
    print(f"{label:34}" + "".join(fmt.format(v) for v in values) + f"{g:10.2f}{mark}")
    return values
line("entries", "entries", fmt="{:12.0f}")
line("TSV [MB]", "tsv", scale=1e-6, fmt="{:12.1f}")
line("import qnconv32 [s]", "import", 0, bound=linear)
line("import sqlite3 [s]", "import", 1)
line("import peak qnconv32 [MB]", "import_kb", 0, scale=1 / 1024, fmt="{:12.1f}", bound=2)
line("import peak sqlite3 [MB]", "import_kb", 1, scale=1 / 1024, fmt="{:12.1f}")
line("file qnconv32 [MB]", "size", 0, scale=1e-6, fmt="{:12.1f}")
line("file sqlite3 [MB]", "size", 1, scale=1e-6, fmt="{:12.1f}")
line("file after -o [MB]", "optimised_size", 0, scale=1e-6, fmt="{:12.1f}")
line("index area [% of 65,535 blocks]", "areas", 0, scale=100 / 65535, fmt="{:12.1f}")
line("data area [% of 0x200000 blocks]", "areas", 1, scale=100 / 0x200000, fmt="{:12.1f}")
line("exact qnconv32 [us/op]", "exact", 0, scale=1e-3, bound=2)
line("exact sqlite3 [us/op]", "exact", 1, scale=1e-3)
line("prefix+50 qnconv32 [us/op]", "prefix", 0, scale=1e-3, bound=2)
line("prefix+50 sqlite3 [us/op]", "prefix", 1, scale=1e-3)
queries = [name[2:] for (k, name) in rows if k == first and name.startswith("q:")]
agree = True
for q in queries:
    line(f"{q} qarn [ms]", "q:" + q, 0, scale=1e3, bound=linear)
    line(f"{q} after -o [ms]", "o:" + q, 0, scale=1e3, bound=linear)
    line(f"{q} rg -j1 [ms]", "q:" + q, 1, scale=1e3)
    for k in scales:
        h = rows[(k, "q:" + q)]
        if h[2] != h[3]:
            agree = False
            print(f"  HITS DIFFER at {k}x: qarn {h[2]}, rg {h[3]}")
        if rows[(k, "o:" + q)][1] != h[2]:
            agree = False
            print(f"  HITS DIFFER at {k}x after -o: {rows[(k, 'o:' + q)][1]}, before {h[2]}")
line("check [s]", "check", bound=linear)
line("check peak [MB]", "check_kb", scale=1 / 1024, fmt="{:12.1f}", bound=2)
line("optimise [s]", "optimise", bound=linear)
line("optimise peak [MB]", "optimise_kb", scale=1 / 1024, fmt="{:12.1f}", bound=2)
print()
print("ratios qnconv32 / peer (below 1: qnconv32 faster or smaller)")
print(f"{'':34}{head}")
def ratio(label, name, a=0, b=1):
    print(f"{label:34}" + "".join(f"{get(k, name, a) / get(k, name, b):12.2f}" for k in scales))
ratio("import time / sqlite3", "import")
ratio("file size / sqlite3", "size")
ratio("exact / sqlite3", "exact")
ratio("prefix+50 / sqlite3", "prefix")
for q in queries:
    ratio(f"{q} / rg -j1", "q:" + q)
print("hit counts agree" if agree else "HIT COUNTS DIFFER")
print("load:", sys.argv[2].strip())
sys.exit(0 if agree else 1)
PY
