# Shared by the benchmark scripts: sourced, not run.

# install_missing PACKAGE...: installs the Debian packages named (none: does
# nothing), as root or through sudo. Benchmarks bring their own data sets and
# peer tools, which CI does not need.
install_missing() {
    [ "$#" -gt 0 ] || return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "$@" >/dev/null
}

# wordlist_package: prints "wamerican-huge" when the dictionary benchmarks'
# word list is missing and no other one is named by QARN_WORDLIST.
wordlist_package() {
    [ -n "${QARN_WORDLIST:-}" ] || [ -f /usr/share/dict/american-english-huge ] || echo wamerican-huge
}

# german_english_tsv OUT: the German-English dictd dictionary as TSV
# (tools/freedict_to_tsv.py), with a few Japanese entries added, into OUT.
german_english_tsv() {
    python3 "$ROOT/tools/freedict_to_tsv.py" /usr/share/dictd/freedict-deu-eng.index \
        /usr/share/dictd/freedict-deu-eng.dict.dz "$1" 2>/dev/null
    cat >> "$1" <<'EOF'
辞書	Wörterbuch, dictionary (じしょ)
日本	Japan (にほん)
日本語	Japanisch, the Japanese language
東京	Tokio, capital of 日本
猫	Katze, cat (ねこ)
犬	Hund, dog (いぬ)
学校	Schule, school (がっこう)
ありがとう	danke, thank you
カタカナ	Katakana, the angular Japanese syllabary
EOF
}

# measure COMMAND...: runs it (output dropped) and prints one line: wall
# seconds, peak kilobytes. Needs /usr/bin/time and $WORK.
measure() {
    /usr/bin/time -f "%e %M" -o "$WORK/time.txt" "$@" >/dev/null
    cat "$WORK/time.txt"
}

# write_import_sql TSV FILE: the sqlite3 script that imports the TSV into
# a WITHOUT ROWID table dict(word, trans) keyed by the headword, in one
# transaction (run as: sqlite3 DB < FILE).
write_import_sql() {
    cat > "$2" <<SQL
.mode ascii
.separator "\t" "\n"
CREATE TABLE dict(word TEXT PRIMARY KEY, trans TEXT) WITHOUT ROWID;
BEGIN;
.import $1 dict
COMMIT;
SQL
}

# import_freedict ROOT QNCONV NAME...: installs the dictd dictionaries
# dict-freedict-NAME that are missing and imports each into NAME.dic in the
# current folder (tools/freedict_to_tsv.py, then `QNCONV -c`).
import_freedict() {
    local root="$1" qnconv="$2" d need=()
    shift 2
    for d in "$@"; do
        [ -f "/usr/share/dictd/freedict-$d.index" ] || need+=("dict-freedict-$d")
    done
    install_missing "${need[@]}"
    for d in "$@"; do
        python3 "$root/tools/freedict_to_tsv.py" "/usr/share/dictd/freedict-$d.index" \
            "/usr/share/dictd/freedict-$d.dict.dz" "$d.tsv" 2>/dev/null
        "$qnconv" -c "$d.tsv" "$d.dic" >/dev/null
    done
}

# engine_beside_native TARGET PREFIX LABEL [ARGS...]: builds and runs the
# benchmark TARGET (an engine's BM_PREFIX_* beside BM_Native_* on the word
# list, installed when missing) and prints the time ratios with the
# machine's load: LABEL / native, below 1 when the engine is faster.
engine_beside_native() {
  local target="$1" prefix="$2" label="$3"
  shift 3
  # shellcheck disable=SC2046
  install_missing $(wordlist_package)
  cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" --target "$target" >/dev/null
  local out
  out="$(mktemp)"
  echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
  "$BUILD/bench/$target" --benchmark_format=console --benchmark_out="$out" --benchmark_out_format=json "$@"
  echo
  python3 - "$out" "$prefix" "$label" <<'PY'
import json, sys
rows = {b['run_name'].split('/')[0]: b['real_time'] for b in json.load(open(sys.argv[1]))['benchmarks']}
prefix, label = sys.argv[2], sys.argv[3]
for work in ('BulkInsert', 'ExactLookup', 'PrefixRead'):
    n, g = rows.get('BM_Native_' + work), rows.get('BM_' + prefix + '_' + work)
    if n and g:
        print(f"{work:12s} native {n:10.1f} ms   {label} {g:10.1f} ms   {prefix.lower()}/native {g / n:5.2f}")
PY
  rm -f "$out"
}

# best_of_ms RUNS COMMAND...: the best wall time of RUNS runs of the command
# (its output dropped), in milliseconds with one decimal.
best_of_ms() {
    local runs="$1" best="" start end us
    shift
    for ((i = 0; i < runs; ++i)); do
        start=$(date +%s%N)
        "$@" > /dev/null
        end=$(date +%s%N)
        us=$(( (end - start) / 1000 ))
        if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
    done
    awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

# english_dictionaries ROOT QNCONV LANG...: imports the English dictd
# dictionaries dict-freedict-eng-LANG that are not in the current folder yet
# into eng-LANG.dic (import_freedict), so that a kept work folder is used
# again.
english_dictionaries() {
    local root="$1" qnconv="$2" l missing=()
    shift 2
    for l in "$@"; do
        [ -f "eng-$l.dic" ] || missing+=("eng-$l")
    done
    [ "${#missing[@]}" -eq 0 ] || import_freedict "$root" "$qnconv" "${missing[@]}"
}

# bench_build BUILD [CONFIGURE_ARG...] -- TARGET...: configures BUILD (Ninja,
# with the arguments) when it has no cache yet, then builds the targets with
# JOBS jobs (default: every core), so that a run on a shared machine can
# keep to its share.
bench_build() {
    local build="$1" configure=()
    shift
    while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do
        configure+=("$1")
        shift
    done
    [ "$#" -gt 0 ] && shift
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$ROOT" -B "$build" -G Ninja "${configure[@]}" >/dev/null
    fi
    cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "$@" >/dev/null
}

# percentiles_report RESULT [ARG...] <<'PY' ... PY: runs the Python report
# read from standard input with sys.argv[1] = RESULT and the ARGs after it,
# and before it:
#   lines  RESULT's lines;
#   rows   its lines "KEY p50 N p99 N max N" (microseconds) as
#          rows[KEY] = (p50, p99, max);
#   table(title, width, digits, ((KEY, NAME), ...)) prints the header
#          "p50 ms p99 ms max ms" after the title and a line in
#          milliseconds for each KEY in rows.
percentiles_report() {
    local prelude report
    prelude=$(cat <<'PY'
import sys
lines = open(sys.argv[1]).read().split("\n")
rows = {}
for line in lines:
    f = line.split()
    if len(f) == 7:
        rows[f[0]] = (float(f[2]), float(f[4]), float(f[6]))
def table(title, width, digits, names):
    print(f"{title:{width}} {'p50 ms':>8} {'p99 ms':>8} {'max ms':>8}")
    for key, name in names:
        if key in rows:
            p50, p99, mx = (v / 1000 for v in rows[key])
            print(f"{name:{width}} {p50:8.{digits}f} {p99:8.{digits}f} {mx:8.{digits}f}")
PY
)
    report="$(cat)"
    python3 -c "$prelude"$'\n'"$report" "$@"
}
