#!/usr/bin/env bash
# Instructions from the call to the first samples: SpeakText beside
# espeak-ng called directly, N first pieces each (bench_speech_latency
# --count under callgrind). Prints both counts a piece and their ratio.
#   BUILD_DIR  the build folder (default build/)
#   N          first pieces each way (default 20)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"
N="${N:-20}"
cmake --build "$BUILD" --target bench_speech_latency >/dev/null
command -v valgrind >/dev/null || install_missing valgrind
work_folder
private_home
valgrind --tool=callgrind --instr-atstart=no \
    --callgrind-out-file="$WORK/cg.out" "$BUILD/bench/bench_speech_latency" --count="$N" >/dev/null 2>&1
# The costs each dump holds (all threads: the speech thread's part too).
total() { awk '/^totals:/ {print $2; exit}' "$1"; }
direct="" speak=""
for f in "$WORK"/cg.out.*; do
    case "$(grep -m1 'Trigger:' "$f" || true)" in
        *direct*) direct=$(total "$f") ;;
        *speak*) speak=$(total "$f") ;;
    esac
done
[ -n "$direct" ] && [ -n "$speak" ] || { echo "no counts" >&2; exit 1; }
awk -v d="$direct" -v s="$speak" -v n="$N" 'BEGIN {
    printf "first piece, instructions: SpeakText %d, espeak-ng direct %d, ratio %.3f\n", s / n, d / n, s / d }'
