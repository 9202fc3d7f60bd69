#!/usr/bin/env bash
# Builds every preset and runs every test: the portable libraries natively
# (and again under AddressSanitizer and UBSan), the Windows-side and end-to-end
# tests under 64-bit Wine on a private Xvfb display, the inspection of the
# 32-bit release, and a short fuzzing run. Exits non-zero on any failure.
# Installs what is missing first (Debian 12, as root or with sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/deps.sh

source tests/wine/bench.sh
trap 'wine_bench_stop' EXIT

jobs=$(nproc)
for preset in native asan win64 win32; do
    echo "== build $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j"$jobs"
done

failed=()
run_tests() {
    local preset=$1; shift
    echo "== test $preset"
    ctest --preset "$preset" "$@" || failed+=("$preset")
}

run_tests native -j"$jobs"
run_tests asan -j"$jobs"
run_tests win32

# One display and one prefix for all Windows tests; they run one at a time.
wine_bench_start_display
wine_bench_prefix 96
run_tests win64

if [ -x scripts/fuzz-smoke.sh ]; then
    echo "== fuzz smoke"
    scripts/fuzz-smoke.sh || failed+=(fuzz)
fi

if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "All tests passed."
