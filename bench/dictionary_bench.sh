#!/usr/bin/env bash
# Runs bench_dictionary: the native dictionary and SQLite over the same word
# list in one run, and prints the time ratios (SQLite / native: above 1 means
# the native file is faster). Installs the word list (wamerican-huge) and
# SQLite's development files when they are missing; they are not part of
# scripts/setup because CI runs no benchmarks.
#   BUILD_DIR       the build folder (default: build/ of the checkout)
#   JOBS            build jobs (default: every core)
#   QARN_WORDLIST   another word list, one headword a line (UTF-8)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"

need=()
[ -n "${QARN_WORDLIST:-}" ] || [ -f /usr/share/dict/american-english-huge ] || need+=(wamerican-huge)
pkg-config --exists sqlite3 2>/dev/null || need+=(libsqlite3-dev)
install_missing "${need[@]}"

BUILD_DIR="$BUILD" TARGET=bench_dictionary "$ROOT/scripts/build" >/dev/null
BIN="$BUILD/bench/bench_dictionary"
[ -x "$BIN" ] || { echo "bench_dictionary was not built (SQLite missing?)" >&2; exit 1; }

OUT="$(mktemp)"
trap 'rm -f "$OUT"' EXIT
"$BIN" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=console --benchmark_out="$OUT" --benchmark_out_format=json "$@"
echo
python3 - "$OUT" <<'PY'
import json, sys
# The median of repetitions when there were any, else the single run.
rows = {}
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b.get('aggregate_name', 'median') == 'median':
        rows[b['run_name'].split('/')[0]] = b['real_time']
for work in ('BulkInsert', 'ExactLookup', 'PrefixRead'):
    n, s = rows.get('BM_Native_' + work), rows.get('BM_Sqlite_' + work)
    if n and s:
        print(f"{work:12s} native {n:10.1f} ms   SQLite {s:10.1f} ms   SQLite/native {s / n:5.2f}")
PY
