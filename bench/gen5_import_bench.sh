#!/usr/bin/env bash
# Imports a real dictionary twice in one run and compares: the German-English
# dictd dictionary (dict-freedict-deu-eng) turned into our TSV format by
# tools/freedict_to_tsv.py, imported with QNQueryRecord through
# libqnapiu.so into an empty generation-5 file (bench_gen5_import), and with
# `qnconv32 -c` into a native dictionary. Prints wall time, peak memory and
# file size of both, the ratio and the machine's load. Installs
# dict-freedict-deu-eng and time when missing (benchmark-only packages).
#   BUILD_DIR   an optimised build folder (default: build-release/ of the
#               checkout, configured with CMAKE_BUILD_TYPE=Release)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
need_packages "$DICTD.index" dict-freedict-deu-eng /usr/bin/time time

BUILD_DIR="$BUILD" "$ROOT/scripts/build" -DCMAKE_BUILD_TYPE=Release >/dev/null

work_folder
cd "$WORK"
python3 "$ROOT/tools/freedict_to_tsv.py" "$DICTD.index" "$DICTD.dict.dz" words.tsv
private_home

# One line: seconds, peak kilobytes.
measure() {
    /usr/bin/time -f "%e %M" -o "$WORK/time.txt" "$@" >"$WORK/out.txt"
    cat "$WORK/time.txt"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
read -r n_sec n_kb < <(measure "$BUILD/bin/qnconv32" -c words.tsv words.dic)
read -r g_sec g_kb < <(measure "$BUILD/bench/bench_gen5_import" "$BUILD/bin/libqnapiu.so" words.tsv words5.dic)
cat "$WORK/out.txt"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf "%-26s %10s %12s %14s\n" "" "time [s]" "peak [KiB]" "file [bytes]"
printf "%-26s %10s %12s %14s\n" "qnconv32 -c (native)" "$n_sec" "$n_kb" "$(stat -c %s words.dic)"
printf "%-26s %10s %12s %14s\n" "QNQueryRecord (gen. 5)" "$g_sec" "$g_kb" "$(stat -c %s words5.dic)"
python3 -c "import sys; n,g=map(float,sys.argv[1:]); print(f'time generation 5 / native {g/n:.2f}  (below 1: generation 5 faster)')" "$n_sec" "$g_sec"
