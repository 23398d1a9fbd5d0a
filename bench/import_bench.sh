#!/usr/bin/env bash
# Imports a real dictionary twice in one run and compares: the German-English
# dictd dictionary (dict-freedict-deu-eng) turned into our TSV format by
# tools/freedict_to_tsv.py, imported with `qnconv32 -c` into a native
# dictionary and with sqlite3 into a WITHOUT ROWID table keyed by the
# headword (one transaction). Prints wall time, peak memory and file size of
# both and the ratios. Installs dict-freedict-deu-eng, sqlite3 and time when
# missing (benchmark-only packages, not in scripts/setup). Each import runs
# ROUNDS times, the two tools in turn, into a new file each time; the median
# run counts (an import of a second varies by a third from run to run on a
# shared machine), and the ratio of the best runs follows. The run fails
# unless SQLite's table holds a row for every line of the TSV.
#   BUILD_DIR   an optimised build folder (default: build-release/ of the
#               checkout, configured with CMAKE_BUILD_TYPE=Release)
#   ROUNDS      runs of each import (default 5)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
need_packages "$DICTD.index" dict-freedict-deu-eng sqlite3 sqlite3 /usr/bin/time time

BUILD_DIR="$BUILD" "$ROOT/scripts/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
QNCONV="$BUILD/bin/qnconv32"

work_folder
cd "$WORK"
python3 "$ROOT/tools/freedict_to_tsv.py" "$DICTD.index" "$DICTD.dict.dz" words.tsv
# The tool keeps its settings under the scratch folder.
private_home

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
write_import_sql words.tsv import.sql
: > qnconv32.runs
: > sqlite3.runs
for _ in $(seq "${ROUNDS:-5}"); do
    rm -f words.dic words.sqlite
    measure "$QNCONV" -c words.tsv words.dic >> qnconv32.runs
    measure sh -c 'sqlite3 words.sqlite < import.sql' >> sqlite3.runs
done
# The median run by time: its seconds and peak kilobytes.
median() { sort -n "$1" | awk '{ l[NR] = $0 } END { print l[int((NR + 1) / 2)] }'; }
read -r q_sec q_kb < <(median qnconv32.runs)
read -r s_sec s_kb < <(median sqlite3.runs)
echo "runs [s]: qnconv32 $(cut -d' ' -f1 qnconv32.runs | tr '\n' ' ')/ sqlite3 $(cut -d' ' -f1 sqlite3.runs | tr '\n' ' ')"
# The best runs too: what the machine's neighbours add to a run is never
# negative, so the fastest run is the closest to the import's own cost.
q_best=$(sort -n qnconv32.runs | head -1 | cut -d' ' -f1)
s_best=$(sort -n sqlite3.runs | head -1 | cut -d' ' -f1)

q_size=$(stat -c %s words.dic)
s_size=$(stat -c %s words.sqlite)
t_size=$(stat -c %s words.tsv)
lines=$(wc -l < words.tsv)
s_rows=$(sqlite3 words.sqlite 'SELECT count(*) FROM dict')
# SQLite's time counts only when it imported every line (a line it refuses,
# a headword twice say, would make its import look cheaper).
rows_ok=1
[ "$s_rows" -eq "$lines" ] || rows_ok=0
echo "source: $lines headwords, TSV $t_size bytes"
printf "%-8s %10s %12s %14s\n" "" "time [s]" "peak [KiB]" "file [bytes]"
printf "%-8s %10s %12s %14s\n" "qnconv32" "$q_sec" "$q_kb" "$q_size"
printf "%-8s %10s %12s %14s   (%s rows)\n" "sqlite3" "$s_sec" "$s_kb" "$s_size" "$s_rows"
python3 -c "import sys; q,s,qs,ss=map(float,sys.argv[1:]); print(f'time sqlite/qnconv32 {s/q:.2f}  (above 1: qnconv32 faster)'); print(f'time qnconv32/sqlite {q/s:.2f}  (the goal: at most 0.50)'); print(f'size qnconv32/sqlite {qs/ss:.2f}  (below 1: qnconv32 smaller)')" \
    "$q_sec" "$s_sec" "$q_size" "$s_size"
python3 -c "import sys; q,s=map(float,sys.argv[1:]); print(f'best runs: qnconv32 {q:.2f} s, sqlite3 {s:.2f} s, qnconv32/sqlite {q/s:.2f}')" "$q_best" "$s_best"
if [ "$rows_ok" -eq 1 ]; then
    echo "sqlite3 rows = TSV lines ($lines)"
else
    echo "SQLITE3 HOLDS $s_rows ROWS OF $lines LINES: its time does not count" >&2
    exit 1
fi
