#!/usr/bin/env bash
# Starts a private X server with two monitors side by side, for the tests of how
# windows behave on a desk of two. Xvfb gives Wine one monitor whatever its
# options; Xorg with the dummy video driver, two screens joined by Xinerama and
# RandR switched off does give two, once the Wine prefix says not to use
# XF86VidMode (HKCU\Software\Wine\X11 Driver, UseXVidMode=N; bench.sh sets it).
#
#   tests/wine/two-monitors.sh ROOT :N LAYOUT   start the server on display :N and
#                                               print its pid (stop it by that pid)
#   LAYOUT  equal   two 1280x800 monitors
#           wide    a 1280x800 primary with a 1920x1080 monitor to its right
#
# Debian's xserver-xorg-core, xserver-xorg-video-dummy and libxcvt0 are
# downloaded once and unpacked into ROOT, never installed. Run as root (apt's
# download, and an X server that opens no devices but still wants root here).
# Every monitor reports 96 dpi, and none can be unplugged while the server runs.
set -euo pipefail

root=$(realpath -m "${1:?usage: two-monitors.sh ROOT :N LAYOUT}")
display=${2:?usage: two-monitors.sh ROOT :N LAYOUT}
layout=${3:?usage: two-monitors.sh ROOT :N LAYOUT}
say() { echo "two monitors: $*" >&2; }

xorg_version=$(apt-cache policy xserver-xorg-core | awk '/Candidate:/ { print $2 }')
if [ "$(cat "$root/.complete" 2>/dev/null)" != "$xorg_version" ]; then
    [ "$(id -u)" -eq 0 ] || { say "must run as root once, to download the X server"; exit 1; }
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    rm -rf "$root"
    mkdir -p "$root"
    say "downloading Xorg $xorg_version and its dummy video driver"
    (cd "$work" && apt-get -o APT::Sandbox::User=root download -qq xserver-xorg-core xserver-xorg-video-dummy libxcvt0)
    for deb in "$work"/*.deb; do dpkg-deb -x "$deb" "$root"; done
    echo "$xorg_version" >"$root/.complete"
fi

# One dummy device, monitor and screen per monitor, the second right of the first.
monitor() {
    local n=$1 width=$2 height=$3 modeline=$4
    cat <<EOF
Section "Device"
    Identifier "d$n"
    Driver "dummy"
    VideoRam 64000
EndSection
Section "Monitor"
    Identifier "m$n"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "${width}x$height" $modeline
EndSection
Section "Screen"
    Identifier "s$n"
    Device "d$n"
    Monitor "m$n"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "${width}x$height"
        Virtual $width $height
    EndSubSection
EndSection
EOF
}
mode_1280x800=(1280 800 "83.50 1280 1352 1480 1680 800 803 809 831")
mode_1920x1080=(1920 1080 "148.50 1920 2008 2052 2200 1080 1084 1089 1125")
case "$layout" in
equal) second=("${mode_1280x800[@]}") ;;
wide) second=("${mode_1920x1080[@]}") ;;
*) say "unknown layout $layout (equal or wide)"; exit 2 ;;
esac

conf=$root/two-monitors-$layout.conf
{
    cat <<EOF
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
    Option "Xinerama" "true"
EndSection
Section "Extensions"
    Option "RANDR" "Disable"
EndSection
Section "ServerLayout"
    Identifier "two"
    Screen 0 "s0" 0 0
    Screen 1 "s1" RightOf "s0"
EndSection
EOF
    monitor 0 "${mode_1280x800[@]}"
    monitor 1 "${second[@]}"
} >"$conf"

LD_LIBRARY_PATH=$root/usr/lib/x86_64-linux-gnu "$root/usr/lib/xorg/Xorg" "$display" -config "$conf" \
    -modulepath "$root/usr/lib/xorg/modules" -logfile "$root/xorg${display#:}.log" -nolisten tcp \
    -noreset -novtswitch -sharevts -keeptty vt99 >/dev/null 2>&1 &
echo $!
