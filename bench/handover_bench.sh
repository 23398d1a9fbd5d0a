#!/usr/bin/env bash
# A second start of qarnu handing over to the running instance: from spawn
# until the second start has exited and the first instance's window is the
# active one, with another program's window in front before each run;
# beside it, in the same run, the start-up benchmark's minimal Qt window
# (spawn until its window is active). On a private Xvfb with openbox, over the build's
# demonstration dictionary, on a temporary profile. A start before the timed
# ones makes the profile: as the first start of this version on it, it shows
# the About box (closed with xdotool as it shows; until then the start-up
# lock stays held and the window never opens its group). Prints p50, p90 and
# the maximum of both, their ratio, and the load.
#   BUILD_DIR  an optimised build folder (default: build-release/ of the
#              checkout, configured with CMAKE_BUILD_TYPE=Release)
#   WARM       runs not counted (default 3); RUNS counted (default 20)
# Target: the hand-over takes no longer than the minimal start.
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
WARM="${WARM:-3}"
RUNS="${RUNS:-20}"
need_packages Xvfb xvfb openbox openbox xprop x11-utils xdotool xdotool

bench_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -- qarnu qarn_data bench_handover bench_minimal_window
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" --target qarnu_demo_dictionary >/dev/null 2>&1 || true

work_folder
mkdir -p "$WORK/prog" "$WORK/home/Documents"
cp "$BUILD/bin/qarnu" "$BUILD/bin/qarnu.txr" "$WORK/prog/"
ln -s "$BUILD/bin/LangProc" "$WORK/prog/LangProc"
[ -f "$BUILD/bin/qarnu.dic" ] && cp "$BUILD/bin/qarnu.dic" "$WORK/prog/"

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ X_PID <&3
at_exit "kill $X_PID"
read -r DISPLAY_NUMBER <&3
export DISPLAY=":$DISPLAY_NUMBER"
openbox --sm-disable >/dev/null 2>&1 &
at_exit "kill $!"
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
    sleep 0.05
done
private_home "$WORK/home"
export XDG_DOCUMENTS_DIR="$WORK/home/Documents" QT_QPA_PLATFORM=xcb
# The first start of this version on the profile: its About box closed, its
# group shown (the window's title names it), ended.
"$WORK/prog/qarnu" >/dev/null 2>&1 &
first=$!
at_exit "kill $first"
timeout 60 xdotool search --sync --onlyvisible --pid "$first" --name '^About$' key --window %1 Escape
timeout 60 xdotool search --sync --onlyvisible --pid "$first" --name '^Qarn - ' >/dev/null
kill "$first"
wait "$first" || true
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
out="$("$BUILD/bench/bench_handover" "$WORK/prog/qarnu" "$BUILD/bench/bench_minimal_window" "$WORK/minimal.lock" "$WARM" "$RUNS")"
echo "$out"
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
h=$(echo "$out" | awk '/^handover/ {print $3}')
m=$(echo "$out" | awk '/^minimal/ {print $3}')
awk -v h="$h" -v m="$m" 'BEGIN { printf "ratio of the medians (hand-over / minimal start): %.2f (target: at most 1)\n", h / m }'
