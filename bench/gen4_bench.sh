#!/usr/bin/env bash
# Runs bench_gen4: the generation-4 engine of the legacy access library and
# the native engine over the same word list in one run, and prints the time
# ratios (generation 4 / native: below 1 means generation 4 is faster) with
# the machine's load. Installs the word list (wamerican-huge) when it is
# missing; CI runs no benchmarks.
#   BUILD_DIR       the build folder (default: build/ of the checkout)
#   QARN_WORDLIST   another word list, one headword a line (UTF-8)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"

engine_beside_native bench_gen4 Gen4 "generation 4" "$@"
