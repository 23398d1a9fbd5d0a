#!/usr/bin/env bash
# Runs bench_gen5: the generation-5 engine of the Unicode access library and
# the native engine over the same word list in one run, and prints the time
# ratios (generation 5 / native: below 1 means generation 5 is faster) with
# the machine's load. Installs the word list (wamerican-huge) when it is
# missing; CI runs no benchmarks.
#   BUILD_DIR       the build folder (default: build/ of the checkout)
#   QARN_WORDLIST   another word list, one headword a line (UTF-8)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"

engine_beside_native bench_gen5 Gen5 "generation 5" "$@"
