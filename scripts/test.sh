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
passed_count=0
failed_count=0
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

run_tests native -j"$jobs"
run_tests asan -j"$jobs"
run_tests win32

# One display and one prefix for all Windows tests; they run one at a time.
wine_bench_start_display
wine_bench_prefix 96
run_tests win64

echo "== fuzz smoke"
if scripts/fuzz-smoke.sh; then
    passed_count=$((passed_count + 1))
else
    failed+=(fuzz); failed_count=$((failed_count + 1))
fi

echo
[ ${#failed[@]} -eq 0 ] || echo "Failed: ${failed[*]}"
echo "$passed_count passed, $failed_count failed"
[ ${#failed[@]} -eq 0 ]
