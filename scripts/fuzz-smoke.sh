#!/bin/sh
# Builds the fuzz preset and runs the movie fuzzer for at most a minute, seeded with the
# public Lottie corpus and the tiny clock movie. Exits non-zero on any crash.
#   scripts/fuzz-smoke.sh [seconds]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ "$seconds" -le 60 ] || seconds=60
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2 --target movie_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
cp tests/data/lottie/public/*.json "$work/corpus/"
cp tests/movie/data/*.json "$work/corpus/"
cd "$work"
"$OLDPWD/build/fuzz/bin/movie_fuzz" corpus -dict="$OLDPWD/tests/fuzz/lottie.dict" \
  -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=200000 -print_final_stats=1
