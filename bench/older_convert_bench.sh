#!/usr/bin/env bash
# The application's converter on a real dictionary read two ways in one run:
# the German-English dictd dictionary (dict-freedict-deu-eng) turned into
# our TSV format by tools/freedict_to_tsv.py, imported into a native
# dictionary, and the same entries as a generation-5 dictionary (made
# through libqnapiu.so by bench_gen5_import) converted into a native
# dictionary through the access library (bench_older_convert). Prints both
# times, their ratio and the machine's load. Installs dict-freedict-deu-eng
# when missing (a benchmark-only package).
#   BUILD_DIR   an optimised build folder (default: build-release/ of the
#               checkout, configured with CMAKE_BUILD_TYPE=Release)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
need_packages "$DICTD.index" dict-freedict-deu-eng

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  BUILD_DIR="$BUILD" "$ROOT/scripts/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" --target bench_older_convert bench_gen5_import qnapiu >/dev/null

work_folder
python3 "$ROOT/tools/freedict_to_tsv.py" "$DICTD.index" "$DICTD.dict.dz" "$WORK/words.tsv"
"$BUILD/bench/bench_gen5_import" "$BUILD/bin/libqnapiu.so" "$WORK/words.tsv" "$WORK/words5.dic"

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
QARN_BENCH_LIBS="$BUILD/bin" QARN_BENCH_GEN5="$WORK/words5.dic" QARN_BENCH_TSV="$WORK/words.tsv" \
  QARN_BENCH_OUT="$WORK" XDG_CONFIG_HOME="$WORK/.config" HOME="$WORK" \
  "$BUILD/bench/bench_older_convert" --benchmark_format=console | tee "$WORK/out.txt"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
python3 - "$WORK/out.txt" <<'PY'
import re, sys
times = {}
for line in open(sys.argv[1]):
    m = re.match(r"(BM_\w+)/iterations:1\s+([\d.]+) ms", line)
    if m:
        times[m.group(1)] = float(m.group(2))
t, g = times["BM_TsvImport"], times["BM_Gen5Convert"]
print(f"generation 5 through the library / TSV import: {g / t:.2f}  (target: at most 1.5)")
PY
