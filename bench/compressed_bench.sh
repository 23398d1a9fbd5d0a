#!/usr/bin/env bash
# A real dictionary as a plain native file and as the compressed
# distribution made from it, in one run. The plain file is the import of the
# German-English dictd dictionary (dict-freedict-deu-eng) that
# bench/import_bench.sh makes (tools/freedict_to_tsv.py, then `qnconv32 -c`);
# the distribution comes from the tests' writer (`bench_compressed make`).
# Prints:
#   size: distribution / plain (target 0.5 or less), beside the package's
#         dictzip files (.dict.dz + .index) and gzip -9 of the plain file;
#   time: distribution / plain for 100,000 exact look-ups (half misses),
#         10,000 prefix positionings with 50 entries each, and a full walk;
#         the inflate alone of the blocks each of them read, from the same
#         run; and distribution / (plain + inflate) (target 1.2 or less).
# Installs dict-freedict-deu-eng when missing (benchmark data, not in
# scripts/setup).
#   BUILD_DIR   an optimised build folder (default: build-release/ of the
#               checkout, configured with CMAKE_BUILD_TYPE=Release)
#   JOBS        build jobs (default: every core)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
need_packages "$DICTD.index" dict-freedict-deu-eng

bench_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -- qnconv32 bench_compressed
QNCONV="$BUILD/bin/qnconv32"
BIN="$BUILD/bench/bench_compressed"
[ -x "$BIN" ] || { echo "bench_compressed was not built (Google Benchmark missing?)" >&2; exit 1; }

work_folder
cd "$WORK"
private_home
python3 "$ROOT/tools/freedict_to_tsv.py" "$DICTD.index" "$DICTD.dict.dz" words.tsv
"$QNCONV" -c words.tsv plain.dic >/dev/null
"$BIN" make plain.dic dist.dic

plain=$(stat -c %s plain.dic)
dist=$(stat -c %s dist.dic)
dictzip=$(( $(stat -c %s "$DICTD.dict.dz") + $(stat -c %s "$DICTD.index") ))
gz=$(gzip -9 -c plain.dic | wc -c)
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf "%-26s %12s %8s\n" "" "bytes" "/ plain"
for row in "plain dictionary:$plain" "distribution:$dist" "dictzip .dict.dz + .index:$dictzip" "gzip -9 of the plain file:$gz"; do
    printf "%-26s %12d %8.3f\n" "${row%%:*}" "${row##*:}" "$(python3 -c "print(${row##*:} / $plain)")"
done

"$BIN" plain.dic dist.dic --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
    --benchmark_format=console --benchmark_out="$WORK/out.json" --benchmark_out_format=json
echo
python3 - "$WORK/out.json" <<'PY'
import json, sys
rows = {}
for b in json.load(open(sys.argv[1]))['benchmarks']:
    if b.get('aggregate_name', 'median') == 'median':
        rows[b['run_name']] = b['real_time']
print(f"{'':12s} {'plain':>10s} {'dist':>10s} {'inflate':>10s} {'dist/plain':>11s} {'dist/(plain+inflate)':>21s}")
for work in ('ExactLookup', 'PrefixRead', 'FullWalk'):
    p, d, i = (rows.get(f'BM_{side}_{work}') for side in ('Plain', 'Dist', 'Inflate'))
    if p and d and i:
        print(f"{work:12s} {p:8.1f}ms {d:8.1f}ms {i:8.1f}ms {d / p:11.2f} {d / (p + i):21.2f}")
PY
