#!/usr/bin/env bash
# The hot key that pops up the copied text, in one run: 200 presses of
# Ctrl+Alt+Q (XTest) on an X server (xvfb-run), each through the hook
# library, WM_USER+33 command 11 and CaptureOnce to the text handed to the
# pop-up launcher; beside it `xclip -o` reading the same clipboard 200
# times. Prints p50, p99 and the maximum of both, their p99 ratio, the
# target and the load.
#   BUILD_DIR  an optimised build folder (default: build/ of the checkout)
#   JOBS       build jobs (default: every core)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"
bench_build "$BUILD" -- bench_capture_once qntrapu qarn_data
work_folder
private_home
export QT_QPA_PLATFORM=offscreen
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
xvfb-run -a "$BUILD/bench/bench_capture_once" "$WORK" > "$WORK/result.txt" 2>/dev/null
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
percentiles_report "$WORK/result.txt" "$load_before" "$load_after" "$(nproc)" <<'PY'
table("", 44, 2, (("hotkey", "hot key to the launcher (CaptureOnce)"), ("xclip", "xclip -o")))
print(f"p99 ratio hot key / xclip -o: {rows['hotkey'][1] / max(rows['xclip'][1], 1e-9):.2f}")
print("target: hot-key p99 under 0.5 x xclip -o")
print(f"load before {sys.argv[2]}, after {sys.argv[3]}, {sys.argv[4]} cores")
PY
