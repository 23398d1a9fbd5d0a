#!/usr/bin/env bash
# The road of a pop-up search, in one run.
#
# Ten English dictd dictionaries of Debian (dict-freedict-eng-deu, -fra,
# -spa, -ita, -nld, -por, -swe, -rus, -pol and -jpn) are turned into TSV by
# tools/freedict_to_tsv.py and imported with `qnconv32 -c`; they open as one
# group. 2,000 word positions of the GPL text of Debian's common licences
# are launched as captured text with LaunchPopupSearch on an X server
# (xvfb-run) and timed until the result window's first paint with the
# entry; beside it, in the same run, the bare LangProcSearch and
# FindExactParam of the same positions. Only words with local hits are
# launched. The group also holds a web-dictionary site (the HTTP plug-in of
# tests/web) that a local server (tests/fixtures/http_server.py) answers
# after WEB_DELAY ms, so every launch starts its web search and the answer
# comes after the first paint. Prints p50, p99 and the maximum of both, the
# web searches started, the window's share (p99 ratio), the target and the
# load.
#   BUILD_DIR  an optimised build folder (default: build/ of the checkout)
#   JOBS       build jobs (default: every core)
#   POSITIONS  positions to launch (default 2000)
#   WORK_DIR   a folder to keep the imported dictionaries in for later runs
#   WEB_DELAY  milliseconds the web-dictionary site takes to answer (default 30)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"
POSITIONS="${POSITIONS:-2000}"
LANGS="deu fra spa ita nld por swe rus pol jpn"
TEXT=/usr/share/common-licenses/GPL-3

bench_build "$BUILD" -- bench_popup qnconv32 qarn_data qarnwd_http
QNCONV="$BUILD/bin/qnconv32"

work_folder --keep "${WORK_DIR:-}"
cd "$WORK"
private_home
export QT_QPA_PLATFORM=xcb

# shellcheck disable=SC2086
english_dictionaries "$ROOT" "$QNCONV" $LANGS

# The web-dictionary site's server: it answers every word, late.
mkdir -p "$WORK/served"
python3 "$ROOT/tests/fixtures/http_server.py" "$WORK/served" > "$WORK/port.txt" &
at_exit "kill $!"
for _ in $(seq 100); do [ -s "$WORK/port.txt" ] && break; sleep 0.05; done
url="http://127.0.0.1:$(head -1 "$WORK/port.txt")/answer/%s?delay=${WEB_DELAY:-30}"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
xvfb-run -a "$BUILD/bench/bench_popup" --positions "$POSITIONS" --text "$TEXT" \
    --web-plugin "$BUILD/tests/web_plugins/libqarnwd_http.so" --web-url "$url" "${ENGLISH_DICS[@]}" > result.txt 2>/dev/null
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
percentiles_report result.txt "$load_before" "$load_after" "$(nproc)" <<'PY'
print(lines[0])
table("", 40, 2, (("popup", "launch to the entry's first paint, web on"), ("bare", "LangProcSearch + FindExactParam")))
print(f"window's share, p99 ratio pop-up / bare: {rows['popup'][1] / max(rows['bare'][1], 1e-9):.1f}")
print("target: pop-up p99 under 10 ms")
print(f"load before {sys.argv[2]}, after {sys.argv[3]}, {sys.argv[4]} cores")
PY
