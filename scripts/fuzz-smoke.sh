#!/bin/sh
# Builds the fuzz preset and runs the movie fuzzer (a minute unless told otherwise), seeded
# with the public Lottie corpus, the hostile fixtures and the tiny clock movie. Exits non-zero on
# any crash or sanitizer report.
#   scripts/fuzz-smoke.sh [seconds]     (default 60; the tests use the default)
#
# The fuzzer runs in fork mode: each job is a child process, so an input that takes too
# long ends its job, not the run. Such slow inputs are listed at the end and kept in
# build/fuzz/slow/ (they are worth a look, but a smoke run does not fail on them). Both
# sanitizers stop at their first report.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2 --target movie_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
cp tests/data/lottie/public/*.json tests/data/lottie/hostile/*.json tests/movie/data/*.json "$work/corpus/"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cd "$work"
status=0
"$root/build/fuzz/bin/movie_fuzz" corpus -dict="$root/tests/fuzz/lottie.dict" -fork=1 -ignore_timeouts=1 \
  -ignore_ooms=0 -ignore_crashes=0 -artifact_prefix="$work/artifacts/" -max_total_time="$seconds" \
  -rss_limit_mb=2048 -timeout=10 -max_len=200000 -print_funcs=0 -print_final_stats=1 || status=$?
slow=$(find "$work/artifacts" -name 'timeout-*' | sort)
if [ -n "$slow" ]; then
  mkdir -p "$root/build/fuzz/slow"
  echo "fuzz smoke: inputs slower than 10 s (kept in build/fuzz/slow/):"
  for f in $slow; do
    cp "$f" "$root/build/fuzz/slow/"
    echo "  $(basename "$f")"
  done
fi
for f in "$work"/artifacts/crash-* "$work"/artifacts/oom-* "$work"/artifacts/leak-*; do
  [ -e "$f" ] || continue
  mkdir -p "$root/build/fuzz/findings"
  cp "$f" "$root/build/fuzz/findings/"
  echo "fuzz smoke: finding kept as build/fuzz/findings/$(basename "$f")"
  status=1
done
exit "$status"
