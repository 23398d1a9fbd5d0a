#!/usr/bin/env bash
# Start-up time of the desktop program beside the least Qt Widgets program,
# in one run under Xvfb.
#
# Each run is timed from the spawn until the program's start-up lock is
# free again: qarnu takes it at once and gives it back at its first idle,
# when the window shows with the group open; bench_minimal_window takes a
# lock of its own, shows one window and frees it the same way. The lock is
# watched in /proc/locks, so the watcher never takes it itself. qarnu also
# holds it for a moment before its toolkit starts (the look for a running
# instance to hand over to); that hold ends before its main window's
# endpoint exists (run/qarn/wm), so a free lock counts only once it does.
#
# The first qarnu run makes the profile (a fresh HOME: the demonstration
# group) and is reported as the cold run; as the first start of this version
# on the profile it shows the About box, which keeps the lock until it is
# closed, so the run closes it (xdotool) as soon as it shows. Then 20 warm
# runs of each program, interleaved. Prints the medians, the ratio and the
# machine load.
#   BUILD_DIR  an optimised build folder (default: build-release/ of the
#              checkout, configured with CMAKE_BUILD_TYPE=Release)
#   RUNS       warm runs of each program (default 20)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BUILD="${BUILD_DIR:-$ROOT/build-release}"
RUNS="${RUNS:-20}"
need_packages xdotool xdotool

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"${JOBS:-$(nproc)}" --target qarnu qarnu_demo_dictionary bench_minimal_window >/dev/null

work_folder
# The program's lock is looked for in $WORK/run, the private home's runtime folder.
private_home
export TMPDIR="$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

load=$(uptime)
xvfb-run -a -s "-screen 0 1280x1024x24" python3 - "$BUILD/bin/qarnu" "$BUILD/bench/bench_minimal_window" \
    "$WORK" "$RUNS" "$load" <<'PY'
import os, statistics, subprocess, sys, time

qarnu, minimal, work, runs, load = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]

def held(path):
    """Whether some process holds a lock on the file (its inode in /proc/locks)."""
    try:
        ino = str(os.stat(path).st_ino)
    except FileNotFoundError:
        return False
    with open("/proc/locks") as f:
        for line in f:
            fields = line.split()
            if "->" in fields:
                continue
            if len(fields) > 5 and fields[5].rsplit(":", 1)[-1] == ino:
                return True
    return False

def find_lock():
    for folder, _, files in os.walk(os.path.join(work, "run")):
        for name in files:
            if name.endswith("Qarn_Unicode.lock"):
                return os.path.join(folder, name)
    return None

CLOSE_ABOUT = """
until about=$(xdotool search --onlyvisible --pid "$1" --name '^About$'); do sleep 0.01; done
xdotool key --window "${about%%$'\\n'*}" Escape
"""

def has_main_window(pid):
    """Whether the process has opened its main window's endpoint."""
    try:
        names = os.listdir(os.path.join(work, "run", "qarn", "wm"))
    except FileNotFoundError:
        return False
    return any(n.startswith(f"TQarnMain.UnicodeClass.{pid}.") for n in names)

def run(argv, lock, timeout=30.0, close_about=False, main_window=False):
    """Seconds from the spawn until the lock was taken and freed again (with
    main_window, freed after the main window's endpoint was opened); with
    close_about, the About box of a first start is closed as it shows."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    closer = None
    if close_about:
        # Looked for every 10 ms: xdotool's own --sync waits half a second
        # between its looks, which the run would count.
        closer = subprocess.Popen(["bash", "-c", CLOSE_ABOUT, "close-about", str(child.pid)],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seen = False
    try:
        while True:
            path = lock() if callable(lock) else lock
            if path and held(path):
                seen = True
            elif seen and (not main_window or has_main_window(child.pid)):
                return time.perf_counter() - start
            if child.poll() is not None:
                sys.exit(f"{argv[0]} ended with {child.returncode} before freeing its lock")
            if time.perf_counter() - start > timeout:
                sys.exit(f"{argv[0]} did not free its lock within {timeout} s")
            time.sleep(0.0003)
    finally:
        if closer:
            closer.kill()
            closer.wait()
        child.terminate()
        child.wait()

cold = run([qarnu], find_lock, close_about=True, main_window=True)
qarnu_lock = find_lock()
minimal_lock = os.path.join(work, "run", "minimal.lock")
open(minimal_lock, "w").close()
times = {"qarnu": [], "minimal": []}
for _ in range(runs):
    times["qarnu"].append(run([qarnu], qarnu_lock, main_window=True))
    times["minimal"].append(run([minimal, minimal_lock], minimal_lock))
q, m = statistics.median(times["qarnu"]), statistics.median(times["minimal"])
print(f"start-up to a painted window with the lock free, {runs} warm runs each, interleaved")
print(f"  qarnu, first run on a fresh profile (makes the demonstration group,")
print(f"    its About box closed as it shows):                                {cold * 1000:7.1f} ms")
print(f"  qarnu, warm median (demonstration group):                          {q * 1000:7.1f} ms "
      f"(min {min(times['qarnu']) * 1000:.1f}, max {max(times['qarnu']) * 1000:.1f})")
print(f"  minimal Qt Widgets window, warm median:                            {m * 1000:7.1f} ms "
      f"(min {min(times['minimal']) * 1000:.1f}, max {max(times['minimal']) * 1000:.1f})")
print(f"  ratio qarnu / minimal: {q / m:.2f}")
print(f"  load: {load.strip()}")
PY
