#!/usr/bin/env bash
# Builds every preset and runs every test: the code format, shellcheck on the
# scripts, a second build of the program elsewhere that must come out byte for
# byte the same, the portable libraries natively (and again under AddressSanitizer
# and UBSan), the Windows-side and end-to-end tests under 64-bit Wine on a
# private Xvfb display, the two-monitor tests on a private X server with two
# monitors, the sound tests with a private PulseAudio server, the inspection of
# the 32-bit release and its end-to-end tests under 32-bit Wine (emulated), and a
# short fuzzing run. Exits non-zero on any failure.
# Installs what is missing first (Debian 12, as root or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/deps.sh

# shellcheck source=tests/wine/bench.sh
source tests/wine/bench.sh
trap 'wine_bench_stop' EXIT

failed=()
passed_count=0
failed_count=0
check() {
    local name=$1; shift
    if "$@"; then
        passed_count=$((passed_count + 1))
    else
        failed+=("$name"); failed_count=$((failed_count + 1))
    fi
}

echo "== format"
check format scripts/check-format.sh
echo "== shell scripts"
check shellcheck shellcheck -x .ci/run scripts/*.sh bench/*/*.sh tests/data/lottie/*.sh tests/wine/*.sh tests/wine/wine-run tests/wine/screenshot

jobs=$(nproc)
for preset in native asan win64 win32; do
    echo "== build $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$jobs"
done

run_tests() {
    local preset=$1; shift
    echo "== test $preset"
    local log
    log=$(mktemp)
    ctest --preset "$preset" "$@" 2>&1 | tee "$log" || true
    # ctest's summary: "NN% tests passed, F tests failed out of T"
    local summary
    summary=$(grep -oE '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
    rm -f "$log"
    if [ -z "$summary" ]; then
        failed+=("$preset"); failed_count=$((failed_count + 1)); return
    fi
    local f t
    f=$(echo "$summary" | awk '{print $1}')
    t=$(echo "$summary" | awk '{print $NF}')
    passed_count=$((passed_count + t - f))
    failed_count=$((failed_count + f))
    [ "$f" -eq 0 ] || failed+=("$preset")
}

echo "== reproducible build"
check reproducible scripts/check-reproducible.sh

run_tests native -j"$jobs"
run_tests asan -j"$jobs"

# One display for all Windows tests; they run one at a time. The 64-bit tests
# share one prefix; the 32-bit release runs in a prefix of its own, through the
# 32-bit Wine that tests/wine/i386-root.sh unpacks, once the 64-bit prefix's
# programs are gone from the display.
wine_bench_start_display
wine_bench_prefix 96
run_tests win64
# Desks of two monitors, on a private X server of their own (Xvfb gives one).
for layout in equal wide; do
    wine_bench_stop_prefixes
    wine_bench_stop_display
    echo "== two monitors: $layout"
    wine_bench_start_two_monitors "$layout"
    wine_bench_prefix 96 two
    run_tests "win64-two-monitors-$layout"
done
wine_bench_stop_prefixes
wine_bench_stop_display
wine_bench_start_display
# What the program plays, recorded from a private sound server.
echo "== sound"
wine_bench_start_sound
wine_bench_prefix 96 sound
run_tests win64-sound
wine_bench_stop_prefixes
echo "== 32-bit Wine"
wine_bench_i386
wine_bench_prefix 96
run_tests win32
wine_bench_prefix 96 sound
run_tests win32-sound
wine_bench_stop_sound

echo "== fuzz smoke"
check fuzz scripts/fuzz-smoke.sh

echo
[ ${#failed[@]} -eq 0 ] || echo "Failed: ${failed[*]}"
echo "$passed_count passed, $failed_count failed"
[ ${#failed[@]} -eq 0 ]
