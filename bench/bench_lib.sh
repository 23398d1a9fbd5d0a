# Shared by the benchmark scripts: sourced, not run. A script sets ROOT (the
# checkout) and sources this file first; from here on the script runs in
# strict mode (any failing command, unset variable or failing pipe ends it).
set -euo pipefail

# install_missing PACKAGE...: installs the Debian packages named (none: does
# nothing), as root or through sudo. Benchmarks bring their own data sets and
# peer tools, which CI does not need.
install_missing() {
    [ "$#" -gt 0 ] || return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "$@" >/dev/null
}

# built_bench NAME: prints the path of the benchmark program NAME in the
# build folder (BUILD_DIR, default build/ of the checkout); the script ends
# when it is not built.
built_bench() {
    local bin="${BUILD_DIR:-$ROOT/build}/bench/$1"
    [ -x "$bin" ] || { echo "build $1 first ($bin)" >&2; exit 1; }
    echo "$bin"
}

# made_file BIN NAME: has the benchmark program BIN write its data file
# NAME in the work folder (--make-file=), reads it once, so that every
# timed run finds it in the page cache, and prints its path.
made_file() {
    local file="$WORK/$2"
    "$1" --make-file="$file" >&2
    cat "$file" > /dev/null
    echo "$file"
}

# need_packages [WHAT PACKAGE]...: installs each PACKAGE whose WHAT is
# missing: WHAT is a path (a file that the package brings) or the name of a
# command. Benchmark data and peer tools, not in scripts/setup.
need_packages() {
    local missing=()
    while [ "$#" -ge 2 ]; do
        case "$1" in
            /*) [ -e "$1" ] || missing+=("$2") ;;
            *) command -v "$1" >/dev/null || missing+=("$2") ;;
        esac
        shift 2
    done
    install_missing "${missing[@]}"
}

# The German-English dictd dictionary (dict-freedict-deu-eng) without its
# ending: $DICTD.index and $DICTD.dict.dz. The scripts that read it name it
# to need_packages as "$DICTD.index" dict-freedict-deu-eng.
DICTD=/usr/share/dictd/freedict-deu-eng

# work_folder [--in DIR | --keep DIR]: sets WORK to the run's work folder and
# removes it when the script exits, after the commands given to at_exit. The
# folder is a new private one; with --in DIR it is DIR, made when missing;
# with --keep DIR it is DIR, made when missing and left in place, so that
# what an earlier run made there serves again. An empty DIR means a new
# private folder either way.
BENCH_AT_EXIT=()
BENCH_REMOVE_WORK=0
work_folder() {
    WORK="${2:-}"
    BENCH_REMOVE_WORK=1
    if [ -n "$WORK" ]; then
        mkdir -p "$WORK"
        [ "$1" != --keep ] || BENCH_REMOVE_WORK=0
    else
        WORK="$(mktemp -d)"
    fi
    trap bench_exit EXIT
}

# at_exit COMMAND: runs COMMAND (a shell string, errors ignored) when the
# script exits, before the work folder goes; the last given runs first, so
# a server started after another stops before it.
at_exit() {
    BENCH_AT_EXIT+=("$1")
}

bench_exit() {
    local i
    for ((i = ${#BENCH_AT_EXIT[@]} - 1; i >= 0; --i)); do
        eval "${BENCH_AT_EXIT[i]}" 2>/dev/null || true
    done
    [ "$BENCH_REMOVE_WORK" -eq 0 ] || rm -rf "$WORK"
}

# private_home [HOME]: exports HOME (default: $WORK) with XDG_CONFIG_HOME
# (HOME/.config), XDG_DATA_HOME (HOME/.local/share) and XDG_RUNTIME_DIR
# (HOME/run, mode 0700), all made here, so that the programs a run starts
# keep their settings, data, locks and sockets in the work folder and never
# meet the user's own.
private_home() {
    local home="${1:-$WORK}"
    mkdir -p "$home/.config" "$home/.local/share" "$home/run"
    chmod 700 "$home/run"
    export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_RUNTIME_DIR="$home/run"
}

# edict_book BUILD: makes the EPWING book of Debian's edict in
# BUILD/test-books once (tests/yovu/books/make_books.sh) and prints its
# folder. Needs freepwing and edict (need_packages).
edict_book() {
    local books="$1/test-books"
    [ -f "$books/edict.stamp" ] || "$ROOT/tests/yovu/books/make_books.sh" "$books" edict >/dev/null
    echo "$books/edict"
}

# wordlist_package: prints "wamerican-huge" when the dictionary benchmarks'
# word list is missing and no other one is named by QARN_WORDLIST.
wordlist_package() {
    [ -n "${QARN_WORDLIST:-}" ] || [ -f /usr/share/dict/american-english-huge ] || echo wamerican-huge
}

# german_english_tsv OUT: the German-English dictd dictionary as TSV
# (tools/freedict_to_tsv.py), with a few Japanese entries added, into OUT.
german_english_tsv() {
    python3 "$ROOT/tools/freedict_to_tsv.py" "$DICTD.index" "$DICTD.dict.dz" "$1" 2>/dev/null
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

# evict_cache FILE...: writes the files' pages out and drops them from the
# page cache, so that the next reader reads them afresh. A file's pages stay
# where its writer's memory put them; a file written while much else was
# allocated (an import beside its index) lies scattered in physical memory
# and scans slower than a copy of the same bytes, which says something
# about the machine's memory, not the file.
evict_cache() {
    sync
    python3 -c '
import os, sys
for path in sys.argv[1:]:
    fd = os.open(path, os.O_RDONLY)
    os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    os.close(fd)
' "$@"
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
    local root="$1" qnconv="$2" d packages=()
    shift 2
    for d in "$@"; do
        packages+=("/usr/share/dictd/freedict-$d.index" "dict-freedict-$d")
    done
    need_packages "${packages[@]}"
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

# best_of_ms [--digits N] [--prepare SHELL] RUNS COMMAND...: the best wall
# time of RUNS runs of the command (its output dropped), in milliseconds
# with N decimals (default 1); SHELL, when given, runs untimed before each
# run (to remove what the last one wrote, say).
best_of_ms() {
    local digits=1 prepare="" best="" start end us i
    while [ "$#" -gt 0 ]; do
        case "$1" in
            --digits) digits="$2"; shift 2 ;;
            --prepare) prepare="$2"; shift 2 ;;
            *) break ;;
        esac
    done
    local runs="$1"
    shift
    for ((i = 0; i < runs; ++i)); do
        [ -z "$prepare" ] || eval "$prepare"
        start=$(date +%s%N)
        "$@" > /dev/null
        end=$(date +%s%N)
        us=$(( (end - start) / 1000 ))
        if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
    done
    awk -v us="$best" -v d="$digits" 'BEGIN { printf "%.*f", d, us / 1000 }'
}

# english_dictionaries ROOT QNCONV LANG...: imports the English dictd
# dictionaries dict-freedict-eng-LANG that are not in the current folder yet
# into eng-LANG.dic (import_freedict), so that a kept work folder is used
# again, and sets ENGLISH_DICS to the full paths of all of them, in the
# order given.
english_dictionaries() {
    local root="$1" qnconv="$2" l missing=()
    shift 2
    ENGLISH_DICS=()
    for l in "$@"; do
        [ -f "eng-$l.dic" ] || missing+=("eng-$l")
        ENGLISH_DICS+=("$PWD/eng-$l.dic")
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
