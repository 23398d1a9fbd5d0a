#!/usr/bin/env bash
# The engine at 1, 4 and 12 times a real dictionary (16 times on request),
# beside SQLite and ripgrep at the same sizes, in one run.
#
# The German-English dictd dictionary (dict-freedict-deu-eng), as TSV
# (tools/freedict_to_tsv.py), is taken K times: each entry once a copy, the
# copies of an entry one after another, each copy's headword made distinct
# by a suffix (the first copy keeps its own), in two workloads:
#   in-order      " !02", " !03"...: the copies' keys sort right after the
#                 entry's own and in the order they come, before any other
#                 headword that begins with the entry's (a space and '!'
#                 sort below the rest of a headword), so that K times the
#                 data arrive in the order of the original, as a larger
#                 dictionary's own entries would: the sizes differ in size
#                 alone;
#   out-of-order  " ~2", " ~3"...: " ~10" sorts before " ~2", and "Haus und
#                 Hof", read after the copies of "Haus", before all of
#                 them, so that many entries arrive out of key order within
#                 the range of a block or two, as in a source that is only
#                 roughly sorted.
# At each size and in each workload:
#   import     `qnconv32 -c` into a new dictionary, the application's own
#              import in its process (bench_scale app import: the
#              converter dialog's copy loop), and sqlite3 into a
#              WITHOUT ROWID table keyed by the headword (one transaction):
#              wall time and peak memory (of the median of ROUNDS
#              runs), file size, and how much of the
#              file's two fixed areas the dictionary takes: the index area
#              (at most 65,535 blocks, one entry a data block) and the data
#              area (at most 0x200000 blocks);
#   exact      (in-order) 100,000 records' words at random, each looked
#              up with its entry decoded (bench_scale probe), beside SQLite;
#   prefix     (in-order) the first three characters of 10,000 of those
#              headwords, positioned at and the 50 entries after them read,
#              beside SQLite;
#   full text  one query of each kind of bench/fulltext_queries.tsv on one
#              thread (bench_fulltext search), beside `rg -j1 -c` on a text
#              export of the dictionary (hit counts must agree);
#   check      `qnconv32 -k`, and the application's check in its process
#              (bench_scale app check): wall time and peak memory;
#   optimise   `qnconv32 -o`, and the application's optimisation in its
#              process (bench_scale app optimise): wall time and peak
#              memory, the file's size after it (beside the imported
#              file's: the import should leave it about as compact) and the
#              full-text queries again on the rewritten file (each file
#              searched where its writer left it in the page cache and
#              once more read afresh from the disk, the better run
#              counting).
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
#   WORKLOADS  the workloads (default "in-order out-of-order")
#   BUILD_JOBS build jobs (default 5)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
SCALES="${SCALES:-1 4 12 16}"
QUERIES="$ROOT/bench/fulltext_queries.tsv"
KINDS="rare-kummerspeck common-the phrase-to-be inword-ck nocase-berlin regex-colour japanese-nihon"

need_packages "$DICTD.index" dict-freedict-deu-eng rg ripgrep sqlite3 sqlite3 /usr/bin/time time

# Only what the run needs, on a few cores of a shared machine.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"${BUILD_JOBS:-5}" --target qnconv32 bench_fulltext bench_scale bregonig >/dev/null
QNCONV="$BUILD/bin/qnconv32"
FULLTEXT="$BUILD/bench/bench_fulltext"
SCALE="$BUILD/bench/bench_scale"
[ -x "$SCALE" ] || { echo "bench_scale was not built (SQLite's development files missing?)" >&2; exit 1; }
export QARN_BREGONIG="$BUILD/bin/bregonig.dll"

ROUNDS="${ROUNDS:-5}"
WORKLOADS="${WORKLOADS:-in-order out-of-order}"

# median < lines of "SEC KB": the line of the median time.
median() {
    sort -g | awk '{ line[NR] = $0 } END { print line[int((NR + 1) / 2)] }'
}

work_folder --in "${WORK_DIR:-}"
cd "$WORK"
private_home

# With the Japanese entries that bench/fulltext_bench.sh searches too.
german_english_tsv base.tsv
for kind in $KINDS; do grep -P "^$kind\t" "$QUERIES"; done > queries.tsv


write_import_sql words.tsv import.sql
: > results.tsv
stop=0
for k in $SCALES; do
  for w in $WORKLOADS; do
    python3 - "$k" "$w" base.tsv words.tsv <<'PY'
import sys
k, workload, src, dst = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
suffix = (lambda c: f" !{c:02d}") if workload == "in-order" else (lambda c: f" ~{c}")
with open(src, encoding="utf-8") as i, open(dst, "w", encoding="utf-8") as o:
    for line in i:
        head, tab, rest = line.partition("\t")
        if not tab:
            continue
        o.write(line)
        for c in range(2, k + 1):
            o.write(f"{head}{suffix(c)}\t{rest}")
PY
    entries=$(wc -l < words.tsv)
    tsv_bytes=$(stat -c %s words.tsv)
    # Each timed step runs ROUNDS times and counts its median run (its time
    # and that run's peak memory): on a shared machine a run of a second
    # takes anywhere from 0.5 to 1 s, and the fastest of a few short runs
    # is luckier than a long run can be. The console tool's and the
    # application's runs take turns.
    : > rounds.txt
    : > app_rounds.txt
    for _ in $(seq "$ROUNDS"); do
        rm -f words.dic app.dic
        /usr/bin/time -f "%e %M" -o time.txt "$QNCONV" -c words.tsv words.dic > import.log || true
        read -r sec kb < time.txt
        [ -s words.dic ] && [[ "$sec" =~ ^[0-9.]+$ ]] || { : > rounds.txt; break; }
        echo "$sec $kb" >> rounds.txt
        measure "$SCALE" app import words.tsv app.dic >> app_rounds.txt
    done
    if [ ! -s rounds.txt ]; then
        # A size past the file's limits (its index area's 65,535 blocks)
        # ends the run: the sizes before it are reported, with the import's
        # last words (its error and the entries it had recorded of how many).
        echo "${k}x $w: the import of $entries entries failed: $(tr '\r' '\n' < import.log | grep -E 'error=|Recorded=' | tr '\n' ' ')" >&2
        rm -f words.tsv words.dic app.dic
        stop=1
        break
    fi
    read -r q_sec q_kb < <(median < rounds.txt)
    read -r a_sec a_kb < <(median < app_rounds.txt)
    a_size=$(stat -c %s app.dic)
    rm -f app.dic
    q_size=$(stat -c %s words.dic)
    # Header fields 148 (index blocks, 16 bits) and 196 (data blocks).
    q_index=$(od -An -tu2 -j148 -N2 words.dic | tr -d ' ')
    q_data=$(od -An -tu4 -j196 -N4 words.dic | tr -d ' ')
    for _ in $(seq "$ROUNDS"); do
        rm -f words.sqlite
        measure sh -c 'sqlite3 words.sqlite < import.sql'
    done > rounds.txt
    read -r s_sec s_kb < <(median < rounds.txt)
    s_size=$(stat -c %s words.sqlite)
    s_rows=$(sqlite3 words.sqlite 'SELECT count(*) FROM dict')
    rm -f words.tsv
    : > probe.txt
    [ "$w" = in-order ] && "$SCALE" probe words.dic words.sqlite 100000 > probe.txt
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
    # The checks must find the imported file sound: a failed check ends the
    # run.
    "$QNCONV" -k words.dic > check.log || { echo "${k}x $w: -k found faults:" >&2; tail -5 check.log >&2; exit 1; }
    "$SCALE" app check words.dic > check.log || { echo "${k}x $w: the application's check found faults" >&2; exit 1; }
    : > rounds.txt
    : > app_rounds.txt
    for _ in $(seq "$ROUNDS"); do
        measure "$QNCONV" -k words.dic >> rounds.txt
        measure "$SCALE" app check words.dic >> app_rounds.txt
    done
    read -r k_sec k_kb < <(median < rounds.txt)
    read -r ak_sec ak_kb < <(median < app_rounds.txt)
    # Each optimisation rewrites a copy of the imported file.
    : > rounds.txt
    : > app_rounds.txt
    for _ in $(seq "$ROUNDS"); do
        cp words.dic optimised.dic
        measure "$QNCONV" -o optimised.dic >> rounds.txt
        cp words.dic optimised.dic
        measure "$SCALE" app optimise optimised.dic >> app_rounds.txt
    done
    read -r o_sec o_kb < <(median < rounds.txt)
    read -r ao_sec ao_kb < <(median < app_rounds.txt)
    cp words.dic optimised.dic
    "$QNCONV" -o optimised.dic > /dev/null
    o_size=$(stat -c %s optimised.dic)
    sync
    "$FULLTEXT" search --repeat 3 queries.tsv optimised.dic > optimised.txt
    # Both files once more, each read afresh from the disk, in turn, the best
    # of the two runs counting: the first runs search each file where its
    # writer left it in memory.
    evict_cache words.dic optimised.dic
    "$FULLTEXT" search --repeat 3 queries.tsv words.dic > again.txt
    paste engine.txt again.txt | awk -F'\t' -v OFS='\t' '{ print $1, $2, ($3 < $7 ? $3 : $7), ($4 < $8 ? $4 : $8) }' > best.txt
    mv best.txt engine.txt
    "$FULLTEXT" search --repeat 3 queries.tsv optimised.dic > again.txt
    paste optimised.txt again.txt | awk -F'\t' -v OFS='\t' '{ print $1, $2, ($3 < $7 ? $3 : $7), ($4 < $8 ? $4 : $8) }' > best.txt
    mv best.txt optimised.txt
    rm -f words.dic optimised.dic again.txt
    {
        echo -e "$k\t$w:entries\t$entries"
        echo -e "$k\t$w:tsv\t$tsv_bytes"
        echo -e "$k\t$w:rows\t$s_rows"
        echo -e "$k\t$w:import\t$q_sec\t$s_sec\t$a_sec"
        echo -e "$k\t$w:import_kb\t$q_kb\t$s_kb\t$a_kb"
        echo -e "$k\t$w:size\t$q_size\t$s_size\t$a_size"
        echo -e "$k\t$w:areas\t$q_index\t$q_data"
        awk -v k="$k" -v w="$w" -F'\t' '{ print k "\t" w ":" $1 "\t" $2 "\t" $3 "\t" $4 "\t" $5 }' probe.txt
        paste engine.txt rg.txt | awk -v k="$k" -v w="$w" -F'\t' '{ print k "\t" w ":q:" $1 "\t" $3 "\t" $7 "\t" $2 "\t" $6 }'
        echo -e "$k\t$w:check\t$k_sec\t$ak_sec"
        echo -e "$k\t$w:check_kb\t$k_kb\t$ak_kb"
        echo -e "$k\t$w:optimise\t$o_sec\t$ao_sec"
        echo -e "$k\t$w:optimise_kb\t$o_kb\t$ao_kb"
        echo -e "$k\t$w:optimised_size\t$o_size"
        awk -v k="$k" -v w="$w" -F'\t' '{ print k "\t" w ":o:" $1 "\t" $3 "\t" $2 }' optimised.txt
    } >> results.tsv
  done
  [ "$stop" -eq 0 ] || break
done

python3 - results.tsv "$(uptime)" <<'PY'
import math, sys
rows = {}
order = []
for line in open(sys.argv[1]):
    f = line.rstrip("\n").split("\t")
    k = int(f[0])
    rows[(k, f[1])] = f[2:]
    w = f[1].split(":")[0]
    if (k, w) not in order:
        order.append((k, w))
workloads = []
for _, w in order:
    if w not in workloads:
        workloads.append(w)
# Only the sizes that every workload finished.
scales = sorted({k for k, _ in order if all((k, w + ":optimised_size") in rows for w in workloads)})
if not scales:
    sys.exit("no size finished")
first, last = scales[0], scales[-1]
grow = last / first
linear = grow * 17 / 16
unmet = []
def get(k, name, i=0):
    return float(rows[(k, name)][i])
head = "".join(f"{str(k) + 'x':>12}" for k in scales)
def line(label, name, i=0, scale=1.0, fmt="{:12.2f}", bound=None):
    values = [get(k, name, i) * scale for k in scales]
    g = values[-1] / values[0] if values[0] else float("nan")
    mark = ""
    if bound is not None:
        ok = g <= bound
        mark = f"  <= {bound:g}: " + ("met" if ok else "NOT MET")
        if not ok:
            unmet.append(f"{name.split(':')[0]} {label} growth {g:.2f}")
    print(f"{label:40}" + "".join(fmt.format(v) for v in values) + f"{g:10.2f}{mark}")
def each(label, values, bound, workload=""):
    ok = all(v <= bound for v in values)
    if not ok:
        unmet.append(f"{workload} {label}")
    print(f"{label:40}" + "".join(f"{v:12.2f}" for v in values) + f"{'':10}  each <= {bound:g}: " + ("met" if ok else "NOT MET"))
agree = True
for w in workloads:
    p = w + ":"
    print(f"== {w}")
    print(f"{'':40}{head}{'growth':>10}  bound")
    line("entries", p + "entries", fmt="{:12.0f}")
    line("TSV [MB]", p + "tsv", scale=1e-6, fmt="{:12.1f}")
    line("import qnconv32 [s]", p + "import", 0, bound=linear)
    line("import application [s]", p + "import", 2, bound=linear)
    line("import sqlite3 [s]", p + "import", 1)
    line("import peak qnconv32 [MB]", p + "import_kb", 0, scale=1 / 1024, fmt="{:12.1f}", bound=2)
    line("import peak application [MB]", p + "import_kb", 2, scale=1 / 1024, fmt="{:12.1f}", bound=2)
    line("import peak sqlite3 [MB]", p + "import_kb", 1, scale=1 / 1024, fmt="{:12.1f}")
    line("file qnconv32 [MB]", p + "size", 0, scale=1e-6, fmt="{:12.1f}")
    line("file application [MB]", p + "size", 2, scale=1e-6, fmt="{:12.1f}")
    line("file sqlite3 [MB]", p + "size", 1, scale=1e-6, fmt="{:12.1f}")
    line("file after -o [MB]", p + "optimised_size", 0, scale=1e-6, fmt="{:12.1f}")
    each("file / file after -o", [get(k, p + "size") / get(k, p + "optimised_size") for k in scales], 1.05, w)
    line("index area [% of 65,535 blocks]", p + "areas", 0, scale=100 / 65535, fmt="{:12.1f}")
    line("data area [% of 0x200000 blocks]", p + "areas", 1, scale=100 / 0x200000, fmt="{:12.1f}")
    for k in scales:
        if get(k, p + "rows") != get(k, p + "entries"):
            agree = False
            print(f"  SQLITE3 HOLDS {rows[(k, p + 'rows')][0]} ROWS OF {rows[(k, p + 'entries')][0]} at {k}x")
    if (first, p + "exact") in rows:
        line("exact qnconv32 [us/op]", p + "exact", 0, scale=1e-3, bound=2)
        line("exact sqlite3 [us/op]", p + "exact", 1, scale=1e-3)
        line("prefix+50 qnconv32 [us/op]", p + "prefix", 0, scale=1e-3, bound=2)
        line("prefix+50 sqlite3 [us/op]", p + "prefix", 1, scale=1e-3)
    queries = [name[len(p) + 2:] for (k, name) in rows if k == first and name.startswith(p + "q:")]
    for q in queries:
        line(f"{q} qarn [ms]", p + "q:" + q, 0, scale=1e3, bound=linear)
        line(f"{q} after -o [ms]", p + "o:" + q, 0, scale=1e3, bound=linear)
        line(f"{q} rg -j1 [ms]", p + "q:" + q, 1, scale=1e3)
        each(f"{q} imported / after -o", [get(k, p + "q:" + q) / get(k, p + "o:" + q) for k in scales], 1.1, w)
        for k in scales:
            h = rows[(k, p + "q:" + q)]
            if h[2] != h[3]:
                agree = False
                print(f"  HITS DIFFER at {k}x: qarn {h[2]}, rg {h[3]}")
            if rows[(k, p + "o:" + q)][1] != h[2]:
                agree = False
                print(f"  HITS DIFFER at {k}x after -o: {rows[(k, p + 'o:' + q)][1]}, before {h[2]}")
    line("check qnconv32 [s]", p + "check", 0, bound=linear)
    line("check application [s]", p + "check", 1, bound=linear)
    line("check peak qnconv32 [MB]", p + "check_kb", 0, scale=1 / 1024, fmt="{:12.1f}", bound=2)
    line("check peak application [MB]", p + "check_kb", 1, scale=1 / 1024, fmt="{:12.1f}", bound=2)
    line("optimise qnconv32 [s]", p + "optimise", 0, bound=linear)
    line("optimise application [s]", p + "optimise", 1, bound=linear)
    line("optimise peak qnconv32 [MB]", p + "optimise_kb", 0, scale=1 / 1024, fmt="{:12.1f}", bound=2)
    line("optimise peak application [MB]", p + "optimise_kb", 1, scale=1 / 1024, fmt="{:12.1f}", bound=2)
    print()
    print("ratios qnconv32 / peer (below 1: qnconv32 faster or smaller)")
    print(f"{'':40}{head}")
    def ratio(label, name, a=0, b=1):
        print(f"{label:40}" + "".join(f"{get(k, name, a) / get(k, name, b):12.2f}" for k in scales))
    ratio("import time / sqlite3", p + "import")
    ratio("application import time / sqlite3", p + "import", 2, 1)
    ratio("file size / sqlite3", p + "size")
    if (first, p + "exact") in rows:
        ratio("exact / sqlite3", p + "exact")
        ratio("prefix+50 / sqlite3", p + "prefix")
    for q in queries:
        ratio(f"{q} / rg -j1", p + "q:" + q)
    print()
print("hit counts agree" if agree else "HIT COUNTS OR ROWS DIFFER")
print("bounds not met: " + ", ".join(unmet) if unmet else "every bound met")
print("load:", sys.argv[2].strip())
sys.exit(0 if agree else 1)
PY
