#!/bin/sh
# Time and peak memory of the hostile fixtures (tests/data/lottie/hostile): each file
# loaded and one frame rendered by the release movie-render in a fresh process.
#   bench/movie/hostile.sh [WxH] [FRAME]      (defaults 603x295, frame 0)
# Prints one line per file: CPU seconds (user + system), wall seconds, peak RSS in MB and
# the exit code (1 for a file the loader refuses, as the UTF-16 one is). Needs the native
# preset built and /usr/bin/time (Debian's "time" package).
set -eu
cd "$(dirname "$0")/../.."
size=${1:-603x295}
frame=${2:-0}
tool=build/native/bin/movie-render
[ -x "$tool" ] || { echo "build the native preset first ($tool is missing)" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-42s %8s %8s %8s %5s\n' file cpu_s wall_s peak_MB exit
for f in tests/data/lottie/hostile/*.json; do
  code=0
  /usr/bin/time -f '%U %S %e %M' -o "$out/time" "$tool" "$f" --size "$size" --frame "$frame" \
    --out "$out/frame.png" >/dev/null 2>&1 || code=$?
  # A failing command makes time write a status line first; the figures are on the last.
  tail -n 1 "$out/time" | awk -v file="$(basename "$f")" -v code="$code" \
    '{ printf "%-42s %8.2f %8.2f %8.1f %5s\n", file, $1 + $2, $3, $4 / 1024, code }'
done
