#!/usr/bin/env bash
# The book driver beside libeb on a book made from Debian's edict, in one
# run: 1,000 prefix searches that deliver up to 20 hits each, and reading
# the text of every entry. The book is made with Debian's freepwing by
# tests/yovu/books/make_books.sh and kept in the build's test-books folder.
# Prints both times, the ratios of their CPU times (the machine is shared)
# and the machine load.
#   BUILD_DIR  an optimised build folder (default: build-release/ of the
#              checkout, configured with CMAKE_BUILD_TYPE=Release)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"

need_packages /usr/bin/fpwmake freepwing /usr/share/edict/edict edict /usr/include/eb/eb.h libeb16-dev

BUILD_DIR="$BUILD" "$ROOT/scripts/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
BOOK="$(edict_book "$BUILD")"

echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
# The console format (the two pairs of runs carry different counters, which
# the CSV format refuses): name, wall time, unit, CPU time, unit, ...
YOVU_BENCH_BOOK="$BOOK" "$BUILD/bench/bench_yovu" --benchmark_format=console --benchmark_color=false 2>/dev/null \
  | awk '
    /^BM_/ { t[$1] = $4; print $1 ": " $2 " " $3 " wall, " $4 " " $5 " CPU" }
    END {
      if (t["BM_LibebPrefix"] > 0) printf "prefix searches: driver / libeb CPU = %.2f\n", t["BM_DriverPrefix"] / t["BM_LibebPrefix"]
      if (t["BM_LibebEveryEntry"] > 0) printf "every entry: driver / libeb CPU = %.2f\n", t["BM_DriverEveryEntry"] / t["BM_LibebEveryEntry"]
    }'
