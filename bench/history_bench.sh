#!/usr/bin/env bash
# Reads a 10 MB search history of 400,000 lines in the history dialog's
# five orders (bench_history) beside `cut -f1 | sort | uniq -c | sort -rn`
# over the same file, in one run, and prints each order's ratio to the
# pipeline. Wall-clock times; each figure is the best of several runs, with
# the file in the page cache.
#   BUILD_DIR  the build folder (default: build/ of the checkout)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BIN="$(built_bench bench_history)"

work_folder
FILE="$(made_file "$BIN" History.txt)"


PIPE_MS=$(best_of_ms 5 sh -c 'cut -f1 "$1" | LC_ALL=C sort | uniq -c | LC_ALL=C sort -rn' _ "$FILE")
CSV=$(QARN_HISTORY="$FILE" "$BIN" --benchmark_repetitions=5 --benchmark_format=csv 2>/dev/null)
printf 'load: %s\n' "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'history: %.1f MB, %d lines\n' "$(awk -v s="$(stat -c %s "$FILE")" 'BEGIN { print s / 1e6 }')" "$(wc -l < "$FILE")"
printf '%-44s %10s %10s\n' "what" "ms" "x pipeline"
printf '%-44s %10.1f %10.2f\n' "cut | sort | uniq -c | sort -rn" "$PIPE_MS" 1
for order in "32769 date" "4 count" "2 word" "8 length" "32 source count"; do
    flags=${order%% *}
    name=${order#* }
    ms=$(printf '%s\n' "$CSV" | awk -F, -v n="\"ReadInOrder/flags:$flags\"" \
        '$1 == n { if (best == "" || $3 < best) best = $3 } END { printf "%.1f", best }')
    printf '%-44s %10.1f %10.2f\n' "read by $name (0x$(printf %x "$flags"))" "$ms" \
        "$(awk -v a="$ms" -v b="$PIPE_MS" 'BEGIN { print a / b }')"
done
