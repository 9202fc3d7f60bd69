#!/usr/bin/env bash
# Makes the reference frames of files in public/ and their rows of reference/index.csv,
# as reference/README.md describes: Skottie draws the reference, ThorVG, lottie-web and
# rlottie are compared with it, and the gate says whether two of them agree.
#   tests/data/lottie/make-references.sh public/FILE.json...
# Needs node and npm (canvaskit-wasm 0.42.0 and lottie-web 5.13.0 are installed into
# build/reference-tools), Debian's chromium, /usr/bin/python3 with PIL and numpy, and a
# movie_bench built with ThorVG's sources (MOVIE_BENCH, default build/thorvg/bin/movie_bench;
# see DESKDANCER_THORVG_DIR in the README). Rows of the same files are replaced.
#
# With REFERENCE=lottie-web the reference is lottie-web's (files with expressions, which
# Skottie does not run) and the gate asks ThorVG, built with its expressions
# (DESKDANCER_THORVG_EXTRA=lottie_exp), to agree with it; the lottieweb_db column then
# holds Skottie's figure. The last column says who drew the reference.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
bench=${MOVIE_BENCH:-$root/build/thorvg/bin/movie_bench}
[ -x "$bench" ] || { echo "make-references: no movie_bench at $bench (set MOVIE_BENCH)" >&2; exit 2; }
tools=$root/build/reference-tools
if [ ! -d "$tools/node_modules/canvaskit-wasm" ] || [ ! -d "$tools/node_modules/lottie-web" ]; then
    mkdir -p "$tools"
    (cd "$tools" && npm install --no-save --silent canvaskit-wasm@0.42.0 lottie-web@5.13.0)
fi
export NODE_PATH=$tools/node_modules
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
index=$here/reference/index.csv
reference_player=${REFERENCE:-skottie}
case $reference_player in skottie | lottie-web) ;; *) echo "make-references: REFERENCE is skottie or lottie-web" >&2; exit 2 ;; esac

psnr() {  # OURS REF -> the dB figure, worse of white and black
    /usr/bin/python3 "$here/compare.py" "$1" "$2" | sed -n 's/^psnr_db=\([^ ]*\).*/\1/p'
}
agrees() { awk -v db="$1" 'BEGIN { exit !(db == "inf" || db + 0 >= 40) }'; }

for file in "$@"; do
    name=$(basename "$file")
    stem=${name%.json}
    frames=$(/usr/bin/python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(int(d["op"] - d["ip"]))' "$file")
    rows=()
    declare -A good=([thorvg]=yes [lottieweb]=yes [rlottie]=yes)
    for spec in "603x295 0" "603x295 $((frames / 3))" "603x295 $((2 * frames / 3))" "1206x590 $((frames / 3))"; do
        read -r size frame <<<"$spec"
        reference=$size/${stem}_f$frame.png
        mkdir -p "$here/reference/$size"
        "$bench" --frame thorvg "$file" "$size" "$frame" "$work/thorvg.png"
        "$bench" --frame rlottie "$file" "$size" "$frame" "$work/rlottie.png"
        if [ "$reference_player" = skottie ]; then
            node "$here/skottie-frame.cjs" "$file" "$size" "$frame" "$here/reference/$reference"
            "$here/lottie-web-frame.sh" "$file" "$size" "$frame" "$work/lottieweb.png"
        else
            "$here/lottie-web-frame.sh" "$file" "$size" "$frame" "$here/reference/$reference"
            node "$here/skottie-frame.cjs" "$file" "$size" "$frame" "$work/lottieweb.png"
        fi
        row="$name,$size,$frame,$reference"
        agreeing=0
        for player in thorvg lottieweb rlottie; do
            db=$(psnr "$work/$player.png" "$here/reference/$reference")
            row="$row,$(awk -v db="$db" 'BEGIN { print db == "inf" ? "inf" : sprintf("%.1f", db) }')"
            if [ "$size" = 603x295 ]; then
                agrees "$db" || good[$player]=no
            elif [ "${good[$player]}" = yes ] && agrees "$db"; then
                agreeing=$((agreeing + 1))
            fi
        done
        rows+=("$row")
        last=$agreeing
    done
    count=0
    for player in thorvg lottieweb rlottie; do [ "${good[$player]}" = yes ] && count=$((count + 1)); done
    # Two players beside Skottie, or ThorVG beside lottie-web.
    needed=2
    [ "$reference_player" = lottie-web ] && { needed=1; good[lottieweb]=no; good[rlottie]=no; count=0; [ "${good[thorvg]}" = yes ] && count=1; }
    gate=look
    [ "$count" -ge "$needed" ] && gate=yes
    grep -v "^$name," "$index" > "$work/index.csv" || true
    for i in 0 1 2; do echo "${rows[$i]},$gate,$reference_player" >> "$work/index.csv"; done
    big=look
    [ "$gate" = yes ] && [ "$last" -ge "$needed" ] && big=yes
    echo "${rows[3]},$big,$reference_player" >> "$work/index.csv"
    cp "$work/index.csv" "$index"
    printf '%s\n' "${rows[@]}" | sed "s/\$/ ($gate)/"
    unset good
done
