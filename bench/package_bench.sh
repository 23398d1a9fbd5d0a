#!/usr/bin/env bash
# Installing a distribution package beside `unzip -o` of the same archive,
# and a 200 MB download from a local HTTP server beside `curl -o`, in one
# run. The package holds one native dictionary of about 100 MB, built by
# bench_package through the package builder. Wall-clock times, the best of
# 5 runs each, with the files in the page cache; the ratios are the figures.
#   BUILD_DIR  the build folder (default: build/ of the checkout)
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/bench/bench_lib.sh"
BIN="$(built_bench bench_package)"
for tool in unzip curl python3; do
    command -v "$tool" > /dev/null || { echo "$tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

work_folder
private_home "$WORK/home"
export TMPDIR="$WORK/home/tmp"
mkdir -p "$TMPDIR"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY

PKG="$WORK/pkg/Bench.qni"
mkdir -p "$WORK/pkg"
"$BIN" --make-package="$PKG"
cat "$PKG" > /dev/null

bench_ms() {
    # Smallest real time of the benchmark's repetitions (ms).
    env QARN_WORK="$WORK" "$@" --benchmark_repetitions=5 --benchmark_format=csv 2> /dev/null |
        awk -F, 'NR > 1 && $1 ~ /\/iterations:1\/real_time"$/ && $3 != "" { if (best == "" || $3 < best) best = $3 }
                 END { if (best == "") exit 1; printf "%.1f", best }'
}

UNZIP_MS=$(best_of_ms --prepare 'rm -rf "$WORK/unzipped"' 5 unzip -o -q "$PKG" -d "$WORK/unzipped")
rm -rf "$WORK/unzipped"
INSTALL_MS=$(bench_ms QARN_PACKAGE="$PKG" "$BIN" --benchmark_filter=BM_Install)

# The download: a 200 MB file from the local server.
mkdir -p "$WORK/served"
head -c 200000000 /dev/urandom > "$WORK/served/big.bin"
python3 "$ROOT/tests/fixtures/http_server.py" "$WORK/served" > "$WORK/port" &
at_exit "kill $!"
for _ in $(seq 100); do [ -s "$WORK/port" ] && break; sleep 0.05; done
URL="http://127.0.0.1:$(head -1 "$WORK/port")/files/big.bin"
CURL_MS=$(best_of_ms --prepare 'rm -f "$WORK/curl.bin"' 5 curl -s -o "$WORK/curl.bin" "$URL")
DOWNLOAD_MS=$(bench_ms QARN_DOWNLOAD_URL="$URL" "$BIN" --benchmark_filter=BM_Download)
cmp -s "$WORK/curl.bin" "$WORK/served/big.bin" && cmp -s "$WORK/download.bin" "$WORK/served/big.bin" ||
    { echo "downloaded files differ from the served one" >&2; exit 1; }

DIC_MB=$(awk -v s="$(unzip -l "$PKG" | awk '/large.dic/ { print $1 }')" 'BEGIN { printf "%.1f", s / 1e6 }')
PKG_MB=$(awk -v s="$(stat -c %s "$PKG")" 'BEGIN { printf "%.1f", s / 1e6 }')
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
echo "package: $PKG_MB MB holding a $DIC_MB MB dictionary"
printf '%-34s %10s %10s\n' "what" "ms" "ratio"
printf '%-34s %10s\n' "unzip -o" "$UNZIP_MS"
printf '%-34s %10s %10s\n' "OpenPackage + Install" "$INSTALL_MS" "$(awk -v a="$INSTALL_MS" -v b="$UNZIP_MS" 'BEGIN { printf "%.2fx", a / b }')"
printf '%-34s %10s %10s\n' "curl -o (200 MB)" "$CURL_MS" "$(awk -v ms="$CURL_MS" 'BEGIN { printf "%.0f MB/s", 200 / (ms / 1000) }')"
printf '%-34s %10s %10s\n' "DownloadFile (200 MB)" "$DOWNLOAD_MS" "$(awk -v ms="$DOWNLOAD_MS" 'BEGIN { printf "%.0f MB/s", 200 / (ms / 1000) }')"
printf '%-34s %10s\n' "throughput, DownloadFile / curl" "$(awk -v a="$DOWNLOAD_MS" -v b="$CURL_MS" 'BEGIN { printf "%.2fx", b / a }')"
