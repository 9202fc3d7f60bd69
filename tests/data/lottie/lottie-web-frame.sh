#!/bin/sh
# One frame of a Lottie file drawn by lottie-web (5.13.0, its SVG renderer) in headless
# Chromium, fitted and centred in WxH on transparent, written as PNG: the third opinion
# beside Skottie and ThorVG for what the other players do not draw.
#   NODE_PATH=DIR tests/data/lottie/lottie-web-frame.sh FILE.json WxH FRAME OUT.png
# (DIR holds node_modules/lottie-web; make-references.sh installs it there.)
set -eu
file=$1 size=$2 frame=$3 out=$4
width=${size%x*} height=${size#*x}
player=${NODE_PATH:?NODE_PATH must name the folder holding node_modules}/lottie-web/build/player/lottie_svg.min.js
page=$(mktemp -d)
trap 'rm -rf "$page"' EXIT
{
    printf '<!DOCTYPE html><html><head><style>html,body{margin:0;background:transparent}'
    printf '#stage{width:%spx;height:%spx;overflow:hidden}</style></head><body><div id="stage"></div>' "$width" "$height"
    printf '<script>'
    cat "$player"
    printf '</script><script>const data = '
    cat "$file"
    printf ';\nconst a = lottie.loadAnimation({container: document.getElementById("stage"), renderer: "svg",'
    printf ' loop: false, autoplay: false, animationData: data,'
    printf ' rendererSettings: {preserveAspectRatio: "xMidYMid meet"}});\n'
    printf 'a.addEventListener("DOMLoaded", () => a.goToAndStop(%s, true));</script></body></html>' "$frame"
} > "$page/frame.html"
chromium --headless=new --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor=1 \
    --default-background-color=00000000 --window-size="$width,$height" --virtual-time-budget=5000 \
    --screenshot="$out" "file://$page/frame.html" >/dev/null 2>&1
[ -s "$out" ] || { echo "lottie-web-frame: no picture made for $file" >&2; exit 1; }
