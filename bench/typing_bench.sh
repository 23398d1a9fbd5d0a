#!/usr/bin/env bash
# The road of a typed word, in one run.
#
# Ten English dictd dictionaries of Debian (dict-freedict-eng-deu, -fra,
# -spa, -ita, -nld, -por, -swe, -rus, -pol and -jpn) are turned into TSV by
# tools/freedict_to_tsv.py and imported with `qnconv32 -c`; they open as one
# group in a page of an offscreen view with the Qt metrics and the system's
# fonts. 1,000 words (Latin ones sampled from the keys, one in five of
# them typed with a capital first letter and one in twenty in capitals; a
# tenth Japanese ones sampled from the Japanese side of eng-jpn) are typed
# prefix by prefix. For each keystroke the time from Squre::IncSearch until
# the first screen is painted into the view's image is taken, idle steps
# included;
# beside it, in the same run, the group's bare look-up of that screen
# (every dictionary positioned, the shown entries read). Prints p50, p99
# and the maximum of both (best of ROUNDS rounds), the target and the load.
#   BUILD_DIR  an optimised build folder (default: build-release/ of the
#              checkout, configured with CMAKE_BUILD_TYPE=Release)
#   JOBS       build jobs (default: every core)
#   WORDS      words to type (default 1000); ROUNDS (default 5)
#   WORK_DIR   a folder to keep the imported dictionaries in for later runs
#              (default: a temporary folder, removed at the end)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
: "${WORDS:=1000}" "${ROUNDS:=5}"
LANGS="deu fra spa ita nld por swe rus pol jpn"

bench_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -- bench_typing qnconv32 qarn_data
QNCONV="$BUILD/bin/qnconv32"

# A kept folder: dictionaries made by an earlier run are used again.
work_folder --keep "${WORK_DIR:-}"
cd "$WORK"
private_home
export QT_QPA_PLATFORM=offscreen

# shellcheck disable=SC2086
english_dictionaries "$ROOT" "$QNCONV" $LANGS
# Japanese words: the first run of kana and kanji of each eng-jpn translation.
python3 - eng-jpn.tsv japanese.txt <<'PY'
import re, sys
words = set()
for line in open(sys.argv[1], encoding="utf-8"):
    parts = line.rstrip("\n").split("\t", 1)
    if len(parts) == 2:
        m = re.search(r"[\u3040-\u30ff\u4e00-\u9fff]+", parts[1])
        if m:
            words.add(m.group(0))
open(sys.argv[2], "w", encoding="utf-8").write("\n".join(sorted(words)) + "\n")
PY

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
"$BUILD/bench/bench_typing" --words "$WORDS" --rounds "$ROUNDS" --japanese japanese.txt "${ENGLISH_DICS[@]}" > result.txt
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
percentiles_report result.txt "$load_before" "$load_after" "$(nproc)" <<'PY'
print(lines[0])
table("keystroke to painted list", 32, 3,
      (("typed", "IncSearch + idle + paint, all"), ("latin", "  Latin words"),
       ("capitals", "  keystrokes holding capitals"), ("japanese", "  Japanese words"), ("search", "  its search part"),
       ("paint", "  its paint (layout and drawing)"), ("bare", "bare group look-up of a screen")))
if "typed" in rows and "bare" in rows:
    t, b = rows["typed"], rows["bare"]
    print(f"p99 {t[1]/1000:.3f} ms: target at most 2 ms, {t[1]/16667:.3f} of a 16.7 ms frame (target 0.12)")
    print(f"ratio typed / bare: p50 {t[0]/b[0]:.2f}, p99 {t[1]/b[1]:.2f}")
print(f"load average before {sys.argv[2]}, after {sys.argv[3]} ({sys.argv[4]} cores)")
PY
