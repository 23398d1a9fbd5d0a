#!/usr/bin/env bash
# Times line-by-line reading and writing of a 50 MB UTF-8 text file through
# TIFile / TOFile (bench_textfile) beside wc -l and cat on the same file, in
# one run, and prints MB/s and the ratios. Wall-clock times; each figure is
# the best of several runs, with the file in the page cache.
#   BUILD_DIR  the build folder (default: build/ of the checkout)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BIN="$(built_bench bench_textfile)"

work_folder
FILE="$(made_file "$BIN" text.txt)"
SIZE=$(stat -c %s "$FILE")

WC_MS=$(best_of_ms --digits 2 7 wc -l "$FILE")
CAT_MS=$(best_of_ms --digits 2 7 cat "$FILE")
CATW_MS=$(best_of_ms --digits 2 7 sh -c 'cat "$1" > "$2"' _ "$FILE" "$WORK/copy.txt")

CSV=$(QARN_TEXTFILE="$FILE" "$BIN" --benchmark_repetitions=5 --benchmark_format=csv 2>/dev/null)
bench_ms() {
    # Smallest real time of the benchmark's repetitions.
    printf '%s\n' "$CSV" | awk -F, -v n="\"$1\"" '$1 == n { if (best == "" || $3 < best) best = $3 } END { printf "%.2f", best }'
}

printf 'file: %.1f MB of UTF-8 text, %d lines\n' "$(awk -v s="$SIZE" 'BEGIN { print s / 1e6 }')" "$(wc -l < "$FILE")"
printf '%-40s %10s %10s %12s\n' "what" "ms" "MB/s" "x wc -l"
row() {
    awk -v name="$1" -v ms="$2" -v size="$SIZE" -v wc="$WC_MS" \
        'BEGIN { printf "%-40s %10.2f %10.0f %12.2f\n", name, ms, size / 1e6 / (ms / 1000), ms / wc }'
}
row "wc -l" "$WC_MS"
row "cat > /dev/null" "$CAT_MS"
row "cat > file (copy)" "$CATW_MS"
row "TIFile::ReadLineView (no copy)" "$(bench_ms BM_ReadLinesView)"
row "TIFile::ReadLine (std::u16string)" "$(bench_ms BM_ReadLines)"
row "TIFile::ReadLine (__tnstrW)" "$(bench_ms BM_ReadLinesTnstr)"
row "TIFile -> TOFile UTF-8 copy" "$(bench_ms BM_CopyLines)"
