#!/usr/bin/env bash
# Builds DeskDancer and starts it under 64-bit Wine on the current display.
# With no display it starts a private Xvfb, lets the program run for a few
# seconds, saves a screenshot (the path is printed) and ends what it started.
# Installs what is missing first (Debian 12, as root or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j"$(nproc)" --target DeskDancer

# shellcheck source=tests/wine/bench.sh
source tests/wine/bench.sh
exe=build/win64/bin/DeskDancer.exe
if [ -n "${DISPLAY:-}" ]; then
    wine_bench_prefix 96
    exec "$WINE" "$exe"
fi

trap 'wine_bench_stop' EXIT
wine_bench_start_display
wine_bench_prefix 96
"$WINE" "$exe" &
app=$!
sleep "${DESKDANCER_RUN_SECONDS:-8}"
shot=$(pwd)/build/deskdancer-screenshot.png
wine_bench_screenshot "$shot"
kill "$app" 2>/dev/null || true
echo "Screenshot: $shot"
