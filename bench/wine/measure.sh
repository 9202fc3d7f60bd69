#!/usr/bin/env bash
# DeskDancer's CPU use under Wine and Xvfb, side by side with a floor program
# that only blits a frame of the same size every 25 ms, in one run.
#
#   bench/wine/measure.sh [SECONDS]      (default 30 s per measurement)
#
# CPU is the program's process plus the wineserver (which does the work of the
# Windows kernel), from /proc, over the measured stretch after a 3 s warm-up.
# Also: launch to first frame for both, DeskDancer's peak memory, and the sizes
# of both executables. Needs the win64 and win32 builds.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-30}
bin=build/win64/bin
for f in DeskDancer.exe BlitFloor.exe BenchProbe.exe; do
    [ -f "$bin/$f" ] || { echo "build the win64 preset first ($bin/$f missing)" >&2; exit 1; }
done

# shellcheck source=tests/wine/bench.sh
source tests/wine/bench.sh
trap 'wine_bench_stop' EXIT
wine_bench_start_display
wine_bench_prefix 192
wine_bench_prefix 96
tick=$(getconf CLK_TCK)

cpu_ticks() {  # utime + stime of a process
    awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0
}
server_ticks() {  # the wineserver of the current prefix
    local p
    for p in $(pgrep -f wineserver || true); do
        if tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            cpu_ticks "$p"
            return
        fi
    done
    echo 0
}

# measure LABEL DPI ACTION -- PROGRAM ARGS: prints "LABEL cpu%"
measure() {
    local label=$1 dpi=$2 action=$3; shift 4
    wine_bench_prefix "$dpi"
    "$WINE" "$@" &
    local pid=$!
    sleep 3
    [ "$action" = none ] || "$WINE" "$bin/BenchProbe.exe" "$action"
    sleep 1
    local p0 s0 p1 s1
    p0=$(cpu_ticks "$pid"); s0=$(server_ticks)
    sleep "$seconds"
    p1=$(cpu_ticks "$pid"); s1=$(server_ticks)
    local peak
    peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    WINEPREFIX=$DESKDANCER_WINE_ROOT/prefix-$dpi "$WINESERVER" -w
    awk -v label="$label" -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v t="$tick" -v sec="$seconds" -v peak="$peak" \
        'BEGIN { printf "%-34s cpu %6.2f %%  (process %5.2f %%, wineserver %5.2f %%)  peak %6.1f MiB\n",
                 label, 100 * (p + s) / t / sec, 100 * p / t / sec, 100 * s / t / sec, peak / 1024 }'
}

# The two programs take turns, three rounds each, so that whatever else the
# machine does falls on both alike; the figures are the rounds' means.
rounds=3
slice=$(( (seconds + rounds - 1) / rounds ))
mean_of() {  # LABEL: the mean of the rounds' lines with that label
    awk -v label="$1" 'index($0, label) == 1 { for (i = 1; i < NF; ++i) if ($i == "cpu") { sum += $(i + 1); n++ } }
        END { if (n) printf "%-34s cpu %6.2f %%  (mean of %d rounds)\n", label, sum / n, n }' build/bench-cpu-rounds.txt
}
echo "== CPU over ${seconds} s each (Wine $("$WINE" --version), $(nproc) cores)"
: > build/bench-cpu-rounds.txt
seconds=$slice
for _ in $(seq "$rounds"); do
    measure "floor 603x295" 96 none -- "$bin/BlitFloor.exe" 603 295
    measure "DeskDancer 603x295" 96 none -- "$bin/DeskDancer.exe"
    measure "floor 1206x590" 96 none -- "$bin/BlitFloor.exe" 1206 590
    measure "DeskDancer 1206x590 (192 dpi)" 192 none -- "$bin/DeskDancer.exe"
done | tee -a build/bench-cpu-rounds.txt
{
    for label in "floor 603x295" "DeskDancer 603x295" "floor 1206x590" "DeskDancer 1206x590 (192 dpi)"; do
        mean_of "$label"
    done
    seconds=$((slice * rounds))
    measure "DeskDancer minimised" 96 minimize -- "$bin/DeskDancer.exe"
    measure "DeskDancer display off" 96 display-off -- "$bin/DeskDancer.exe"
} | tee build/bench-cpu.txt
awk '{ for (i = 1; i < NF; ++i) if ($i == "cpu") cpu = $(i + 1) }
     /^floor 603x295/ {f=cpu} /^DeskDancer 603x295/ {d=cpu}
     /^floor 1206x590/ {f2=cpu} /^DeskDancer 1206x590/ {d2=cpu}
     END { if (f > 0) printf "ratio DeskDancer/floor at 603x295: %.2f\n", d / f;
           if (f2 > 0) printf "ratio DeskDancer/floor at 1206x590: %.2f\n", d2 / f2 }' build/bench-cpu.txt

echo "== launch to first frame"
wine_bench_prefix 96
printf "floor       "; "$WINE" "$bin/BenchProbe.exe" first-frame "$bin/BlitFloor.exe" 603 295
printf "DeskDancer  "; "$WINE" "$bin/BenchProbe.exe" first-frame "$bin/DeskDancer.exe"

echo "== executable sizes"
for exe in build/win64/bin/DeskDancer.exe build/win32/bin/DeskDancer.exe; do
    [ -f "$exe" ] || continue  # the 32-bit build is optional here
    stat -c '%n %s' "$exe" | awk '{printf "%-36s %8d bytes (%.2f MiB)\n", $1, $2, $2 / 1048576}'
done
