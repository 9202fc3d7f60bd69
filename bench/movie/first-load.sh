#!/bin/sh
# Cold load side by side: the first load of a movie in a fresh process, in CPU time, for
# our player, rlottie and (when movie_bench was built with ThorVG) ThorVG; then the first
# frame at 603x295. Each player runs RUNS times in fresh processes, the players taking
# turns, all on the processor the script started on (a fresh process's speed drifts with the
# state of the machine and of the core it lands on); medians are printed.
#   bench/movie/first-load.sh [FILE] [RUNS]     (defaults: the clock movie, 21 runs)
set -eu
cd "$(dirname "$0")/../.."
file=${1:-assets/movie/jigglety_clock01.json}
runs=${2:-21}
bench=build/native/bin/movie_bench
[ -x "$bench" ] || { echo "build the native preset first ($bench is missing)" >&2; exit 2; }
players="ours rlottie"
"$bench" --first-load thorvg "$file" >/dev/null 2>&1 && players="$players thorvg"
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
echo "first load of $file in a fresh process, CPU ms, median of $runs runs"
pin=""
if command -v taskset >/dev/null 2>&1; then
  pin="taskset -c $(awk '{ print $39 }' /proc/self/stat)"
fi
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
i=0
while [ "$i" -lt "$runs" ]; do
  for player in $players; do
    $pin "$bench" --first-load "$player" "$file" >>"$results/$player"
  done
  i=$((i + 1))
done
load_ours='' load_rlottie='' load_thorvg=''
for player in $players; do
  load=$(sed 's/.*load_ms=\([0-9.]*\).*/\1/' "$results/$player" | median)
  frame=$(sed 's/.*frame_ms=\([0-9.]*\).*/\1/' "$results/$player" | median)
  printf '%-8s load %8.3f   first frame %8.3f\n' "$player" "$load" "$frame"
  case "$player" in
  ours) load_ours=$load ;;
  rlottie) load_rlottie=$load ;;
  thorvg) load_thorvg=$load ;;
  esac
done
printf 'ours/rlottie load %.2f' "$(echo "$load_ours $load_rlottie" | awk '{ print $1 / $2 }')"
if [ -n "$load_thorvg" ]; then
  printf ', ours/ThorVG load %.2f' "$(echo "$load_ours $load_thorvg" | awk '{ print $1 / $2 }')"
fi
printf '\n'
