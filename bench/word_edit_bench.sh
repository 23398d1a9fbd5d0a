#!/usr/bin/env bash
# 1,000 changes through the word edit controller on the dictionary of the
# import benchmark (dict-freedict-deu-eng through tools/freedict_to_tsv.py
# and `qnconv32 -c`), beside the bare MultiQarn::Update in the same run.
# Installs dict-freedict-deu-eng when missing (benchmark-only package).
#   BUILD_DIR   an optimised build folder (default: build-release/ of the
#               checkout, configured with CMAKE_BUILD_TYPE=Release)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
need_packages "$DICTD.index" dict-freedict-deu-eng

if [ ! -x "$BUILD/bench/bench_word_edit" ] || [ ! -x "$BUILD/bin/qnconv32" ]; then
    BUILD_DIR="$BUILD" "$ROOT/scripts/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi

work_folder
cd "$WORK"
private_home
python3 "$ROOT/tools/freedict_to_tsv.py" "$DICTD.index" "$DICTD.dict.dz" words.tsv
"$BUILD/bin/qnconv32" -c words.tsv words.dic >/dev/null
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
"$BUILD/bench/bench_word_edit" words.dic
