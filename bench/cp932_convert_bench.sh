#!/usr/bin/env bash
# The code-conversion wizard's run on a large older dictionary beside the
# console tool's import, in one run: 100,000 entries written by
# bench_cp932_source as an older-generation dictionary with CP932 texts
# (through libqnapiw.so) and as a UTF-8 TSV file; bench_cp932_convert reads
# the first through the access library, decodes every item with CP932.TXT
# and writes a native dictionary; `qnconv32 -c` imports the TSV file into
# another. Prints both times, peak memory, the ratio and the machine's load.
# Installs time when missing (a benchmark-only package).
#   BUILD_DIR   an optimised build folder (default: build-release/ of the
#               checkout, configured with CMAKE_BUILD_TYPE=Release)
#   ENTRIES     the number of entries (default 100000)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
ENTRIES="${ENTRIES:-100000}"

need_packages /usr/bin/time time

bench_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -- bench_cp932_convert bench_cp932_source qnconv32 qnapiw yovu_data

work_folder
cd "$WORK"
private_home
"$BUILD/bench/bench_cp932_source" "$BUILD/bin/libqnapiw.so" "$ENTRIES" old.dic words.tsv

# One line: seconds, peak kilobytes.
measure() {
    /usr/bin/time -f "%e %M" -o "$WORK/time.txt" "$@" >"$WORK/out.txt"
    cat "$WORK/time.txt"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
read -r n_sec n_kb < <(measure "$BUILD/bin/qnconv32" -c words.tsv words.dic)
echo "qnconv32: $(tr '\r' '\n' <"$WORK/out.txt" | grep -v '^$' | tail -1)"
read -r c_sec c_kb < <(measure "$BUILD/bench/bench_cp932_convert" "$BUILD/bin" "$BUILD/bin" old.dic converted.dic)
echo "converter: $(cat "$WORK/out.txt")"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf "%-34s %10s %12s\n" "" "time [s]" "peak [KiB]"
printf "%-34s %10s %12s\n" "qnconv32 -c (UTF-8 TSV)" "$n_sec" "$n_kb"
printf "%-34s %10s %12s\n" "8-bit source through CP932.TXT" "$c_sec" "$c_kb"
python3 -c "import sys; n,c=map(float,sys.argv[1:]); print(f'8-bit conversion / TSV import: {c/n:.2f}  (target: at most 1.3)')" "$n_sec" "$c_sec"
