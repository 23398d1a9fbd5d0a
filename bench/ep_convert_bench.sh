#!/usr/bin/env bash
# A book into a dictionary beside the TSV import of the same entries, in one
# run: ConvertEPWing in text mode over the edict book (made with Debian's
# freepwing by tests/yovu/books/make_books.sh, kept in the build's
# test-books folder) and the converter's import of a TSV of the headwords
# and texts that conversion wrote. Prints both times, the ratio of their
# CPU times (the machine is shared) and the machine load.
#   BUILD_DIR  an optimised build folder (default: build-release/ of the
#              checkout, configured with CMAKE_BUILD_TYPE=Release)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"

need_packages /usr/bin/fpwmake freepwing /usr/share/edict/edict edict

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"${JOBS:-5}" --target bench_ep_convert yovu >/dev/null
BOOK="$(edict_book "$BUILD")"

work_folder
private_home
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
YOVU_BENCH_BOOK="$BOOK" EP_BENCH_WORK="$WORK" "$BUILD/bench/bench_ep_convert" \
  --benchmark_format=console --benchmark_color=false 2>/dev/null \
  | awk '
    /^BM_/ { split($1, n, "/"); t[n[1]] = $4; print $1 ": " $2 " " $3 " wall, " $4 " " $5 " CPU" }
    END {
      if (t["BM_TsvImport"] > 0) printf "conversion / TSV import CPU = %.2f (target: at most 2)\n", t["BM_ConvertEPWingText"] / t["BM_TsvImport"]
    }'
