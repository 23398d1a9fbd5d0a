#!/usr/bin/env bash
# Runs bench_gen4: the generation-4 engine of the legacy access library and
# the native engine over the same word list in one run, and prints the time
# ratios (generation 4 / native: below 1 means generation 4 is faster) with
# the machine's load. Installs the word list (wamerican-huge) when it is
# missing; CI runs no benchmarks.
#   BUILD_DIR       the build folder (default: build/ of the checkout)
#   QARN_WORDLIST   another word list, one headword a line (UTF-8)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"

# shellcheck disable=SC2046
install_missing $(wordlist_package)

cmake --build "$BUILD" --target bench_gen4 >/dev/null
OUT="$(mktemp)"
trap 'rm -f "$OUT"' EXIT
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
"$BUILD/bench/bench_gen4" --benchmark_format=console --benchmark_out="$OUT" --benchmark_out_format=json "$@"
echo
python3 - "$OUT" <<'PY'
import json, sys
rows = {b['run_name'].split('/')[0]: b['real_time'] for b in json.load(open(sys.argv[1]))['benchmarks']}
for work in ('BulkInsert', 'ExactLookup', 'PrefixRead'):
    n, g = rows.get('BM_Native_' + work), rows.get('BM_Gen4_' + work)
    if n and g:
        print(f"{work:12s} native {n:10.1f} ms   generation 4 {g:10.1f} ms   gen4/native {g / n:5.2f}")
PY
