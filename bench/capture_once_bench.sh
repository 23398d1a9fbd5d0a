#!/usr/bin/env bash
# The hot key that pops up the copied text, in one run: 200 presses of
# Ctrl+Alt+Q (XTest) on an X server (xvfb-run), each through the hook
# library, WM_USER+33 command 11 and CaptureOnce to the text handed to the
# pop-up launcher; beside it `xclip -o` reading the same clipboard 200
# times. Prints p50, p99 and the maximum of both, their p99 ratio, the
# target and the load.
#   BUILD_DIR  an optimised build folder (default: build/ of the checkout)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja >/dev/null
fi
cmake --build "$BUILD" -j"${JOBS:-5}" --target bench_capture_once qntrapu qarn_data >/dev/null
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
export HOME="$WORK" XDG_CONFIG_HOME="$WORK/.config" XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=offscreen
mkdir -p "$WORK/run" && chmod 700 "$WORK/run"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
xvfb-run -a "$BUILD/bench/bench_capture_once" "$WORK" > "$WORK/result.txt" 2>/dev/null
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
python3 - "$WORK/result.txt" "$load_before" "$load_after" "$(nproc)" <<'PY'
import sys
rows = {}
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) == 7:
        rows[f[0]] = (float(f[2]) / 1000, float(f[4]) / 1000, float(f[6]) / 1000)
print(f"{'':44} {'p50 ms':>8} {'p99 ms':>8} {'max ms':>8}")
for key, name in (("hotkey", "hot key to the launcher (CaptureOnce)"), ("xclip", "xclip -o")):
    p50, p99, mx = rows[key]
    print(f"{name:44} {p50:8.2f} {p99:8.2f} {mx:8.2f}")
print(f"p99 ratio hot key / xclip -o: {rows['hotkey'][1] / max(rows['xclip'][1], 1e-9):.2f}")
print("target: hot-key p99 under 0.5 x xclip -o")
print(f"load before {sys.argv[2]}, after {sys.argv[3]}, {sys.argv[4]} cores")
PY
