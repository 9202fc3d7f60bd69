#!/usr/bin/env bash
# DeskDancer under Wine and Xvfb, side by side with two floors, in one run:
#   - the damage floor (DamageFloor.exe): a window that blits, at exactly the
#     moments of DeskDancer's frames, exactly the rectangles they change, from
#     pixels made once, and does nothing else; its trace is recorded first from
#     the program's own player (FrameTrace.exe), at 96 and at 192 dpi;
#   - the blit-only floor (BlitFloor.exe): a whole frame every 25 ms.
#
#   bench/wine/measure.sh [SECONDS]      (default 60 s per program, size and round)
#
# CPU is everything the clock costs the machine: the program's process (all its
# threads), the wineserver (the Windows kernel's work) and the X server (the pixels'
# way to the screen), from /proc in nanoseconds, in three rounds of SECONDS with the
# programs taking turns, after a warm-up. A whole minute by default: the clock's
# minute has one moment that costs more (the figure's reaction to the new minute),
# and every measurement holds it once. Also: launch to first frame, private memory (RssAnon) and peak
# RSS against the blit-only floor, and the executables' sizes. Needs the win64
# build (and the win32 one for its size).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
bin=build/win64/bin
for f in DeskDancer.exe BlitFloor.exe DamageFloor.exe FrameTrace.exe BenchProbe.exe; do
    [ -f "$bin/$f" ] || { echo "build the win64 preset first ($bin/$f missing)" >&2; exit 1; }
done

# shellcheck source=tests/wine/bench.sh
source tests/wine/bench.sh
trap 'wine_bench_stop' EXIT
unset DISPLAY
wine_bench_start_display
xserver=$_bench_display_pid
wine_bench_prefix 192
wine_bench_prefix 96
out=build/bench-wine
mkdir -p "$out"

cpu_ns() {  # CPU time of a process so far, in ns: all its threads' run time
    # %.0f, not %d: Debian's awk (mawk) prints %d no higher than 2^31, 2.1 s of CPU,
    # which a long-lived X server or wineserver passes within a run.
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{sum += $1} END {printf "%.0f\n", sum}'
}
server_ns() {  # the wineserver of the current prefix
    local p
    for p in $(pgrep -f wineserver || true); do
        if tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            cpu_ns "$p"
            return
        fi
    done
    echo 0
}
winepath_of() {  # a Unix path as Wine's Z: drive sees it
    local path
    path=$(realpath -m "$1")
    echo "Z:${path//\//\\}"
}
status_kib() {  # FIELD of /proc/PID/status, in KiB
    awk -v field="$2:" '$1 == field {print $2}' "/proc/$1/status" 2>/dev/null || echo 0
}

# measure LABEL DPI ACTION -- PROGRAM ARGS: prints "LABEL cpu X % (...) private X MiB peak X MiB"
measure() {
    local label=$1 dpi=$2 action=$3; shift 4
    wine_bench_prefix "$dpi"
    "$WINE" "$@" &
    local pid=$!
    sleep 3
    # Wine's server starts with the pointer in the middle of the screen, over the clock.
    "$WINE" "$bin/BenchProbe.exe" pointer-away
    [ "$action" = none ] || "$WINE" "$bin/BenchProbe.exe" "$action"
    sleep 1
    local p0 s0 x0 p1 s1 x1
    p0=$(cpu_ns "$pid"); s0=$(server_ns); x0=$(cpu_ns "$xserver")
    sleep "$slice"
    p1=$(cpu_ns "$pid"); s1=$(server_ns); x1=$(cpu_ns "$xserver")
    local private peak
    private=$(status_kib "$pid" RssAnon); peak=$(status_kib "$pid" VmHWM)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    WINEPREFIX=$DESKDANCER_WINE_ROOT/prefix-$dpi "$WINESERVER" -w
    awk -v label="$label" -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v x=$((x1 - x0)) -v sec="$slice" \
        -v private="$private" -v peak="$peak" \
        'BEGIN { f = 100 / 1e9 / sec
                 printf "%-30s cpu %6.3f %%  (process %5.3f, wineserver %5.3f, X %5.3f)  private %5.1f MiB  peak %5.1f MiB\n",
                 label, (p + s + x) * f, p * f, s * f, x * f, private / 1024, peak / 1024 }'
}

echo "== DeskDancer's frames, recorded from its player over a minute"
for dpi in 96 192; do
    wine_bench_prefix "$dpi"
    "$WINE" "$bin/FrameTrace.exe" "$(winepath_of "$out/trace-$dpi.txt")"
    awk -v dpi="$dpi" 'NR == 1 {size = $2 "x" $3} NR > 1 {n++; px += ($4 - $2) * ($5 - $3)}
        END {printf "%3d dpi (%s): %.1f frames a second, %.3f million pixels a second\n", dpi, size, n / 60, px / 60e6}' \
        "$out/trace-$dpi.txt"
done
size96=$(awk 'NR == 1 {print $2, $3}' "$out/trace-96.txt")
size192=$(awk 'NR == 1 {print $2, $3}' "$out/trace-192.txt")

rounds=3
slice=$seconds
echo "== CPU: ${rounds} rounds of ${slice} s each (Wine $("$WINE" --version), $(nproc) cores)"
: > "$out/rounds.txt"
for _ in $(seq "$rounds"); do
    # shellcheck disable=SC2086 # the sizes are two words
    {
        measure "damage floor 96 dpi" 96 none -- "$bin/DamageFloor.exe" "$(winepath_of "$out/trace-96.txt")"
        measure "DeskDancer 96 dpi" 96 none -- "$bin/DeskDancer.exe"
        measure "blit-only floor 96 dpi" 96 none -- "$bin/BlitFloor.exe" $size96
        measure "damage floor 192 dpi" 192 none -- "$bin/DamageFloor.exe" "$(winepath_of "$out/trace-192.txt")"
        measure "DeskDancer 192 dpi" 192 none -- "$bin/DeskDancer.exe"
        measure "blit-only floor 192 dpi" 192 none -- "$bin/BlitFloor.exe" $size192
    }
done | tee -a "$out/rounds.txt"
mean() {  # LABEL FIELD: the mean over the rounds of the number after FIELD on LABEL's lines
    awk -v label="$1" -v field="$2" 'index($0, label) == 1 {
            for (i = 1; i < NF; ++i) if ($i == field) { sum += $(i + 1); n++ } }
        END { printf "%.4f", n ? sum / n : 0 }' "$out/rounds.txt"
}
echo "== means"
for label in "damage floor 96 dpi" "DeskDancer 96 dpi" "blit-only floor 96 dpi" \
    "damage floor 192 dpi" "DeskDancer 192 dpi" "blit-only floor 192 dpi"; do
    printf '%-30s cpu %6.3f %%  private %5.1f MiB  peak %5.1f MiB\n' "$label" "$(mean "$label" cpu)" \
        "$(mean "$label" private)" "$(mean "$label" peak)"
done | tee "$out/means.txt"
ratio() {  # A B FIELD: A's mean over B's
    awk -v a="$(mean "$1" "$3")" -v b="$(mean "$2" "$3")" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'
}
echo "== ratios"
for dpi in 96 192; do
    echo "$dpi dpi: DeskDancer / damage floor CPU $(ratio "DeskDancer $dpi" "damage floor $dpi" cpu)," \
        "/ blit-only floor CPU $(ratio "DeskDancer $dpi" "blit-only floor $dpi" cpu);" \
        "private memory / blit-only floor $(ratio "DeskDancer $dpi" "blit-only floor $dpi" private)," \
        "peak $(ratio "DeskDancer $dpi" "blit-only floor $dpi" peak)"
done

echo "== asleep"
slice=$seconds
measure "DeskDancer minimised" 96 minimize -- "$bin/DeskDancer.exe"
measure "DeskDancer display off" 96 display-off -- "$bin/DeskDancer.exe"

echo "== launch to first frame (median of 7, taking turns)"
wine_bench_prefix 96
: > "$out/first-frame.txt"
for _ in $(seq 7); do
    # shellcheck disable=SC2086
    printf 'floor %s\n' "$("$WINE" "$bin/BenchProbe.exe" first-frame "$bin/BlitFloor.exe" $size96)" >> "$out/first-frame.txt"
    printf 'DeskDancer %s\n' "$("$WINE" "$bin/BenchProbe.exe" first-frame "$bin/DeskDancer.exe")" >> "$out/first-frame.txt"
done
for who in floor DeskDancer; do
    awk -v who="$who" '$1 == who {print $NF}' "$out/first-frame.txt" | sort -n |
        awk -v who="$who" '{v[NR] = $1} END {printf "%-11s %6.1f ms (min %.1f, max %.1f)\n", who, v[int((NR + 1) / 2)], v[1], v[NR]}'
done | tee "$out/first-frame-median.txt"
awk '$1 == "floor" {f = $2} $1 == "DeskDancer" {d = $2} END {printf "DeskDancer / floor: %.2f\n", d / f}' \
    "$out/first-frame-median.txt"

echo "== executable sizes"
for exe in build/win64/bin/DeskDancer.exe build/win32/bin/DeskDancer.exe; do
    [ -f "$exe" ] || continue  # the 32-bit build is optional here
    stat -c '%n %s' "$exe" | awk '{printf "%-36s %8d bytes (%.2f MiB)\n", $1, $2, $2 / 1048576}'
done
