# shellcheck shell=bash
# The Wine test bench, sourced by the scripts that run Windows programs here.
#
#   wine_bench_prefix DPI [two|sound]
#                                export WINEPREFIX for a prefix with that screen DPI,
#                                making it first if needed (wineboot, about 15 s, once);
#                                "two": one that sees the monitors of the display below,
#                                "sound": one that plays through the sound server below
#   wine_bench_start_two_monitors LAYOUT
#                                start a private X server with two monitors side by
#                                side (equal, or wide: see two-monitors.sh) and export
#                                DISPLAY; wine_bench_stop_display ends it
#   wine_bench_i386              switch to the loader that also runs 32-bit programs
#                                (tests/wine/i386-root.sh, made once): WINE and the
#                                prefixes that wine_bench_prefix gives from then on
#   wine_bench_start_display     start a private Xvfb and export DISPLAY
#   wine_bench_start_sound       start a private PulseAudio server whose only sink is a
#                                null sink (its monitor the default source, so that a
#                                program records what is played) and export
#                                XDG_RUNTIME_DIR, where Wine's driver finds it
#   wine_bench_stop_sound        end it
#   wine_bench_screenshot FILE   save the whole display as a PNG
#   wine_bench_stop_prefixes     end the wineservers of the prefixes used so far
#   wine_bench_stop              end what this bench started: its Xvfb and the
#                                wineserver of its prefixes
#
# Our machines run no 32-bit code natively: programs run as /usr/lib/wine/wine64,
# and after wine_bench_i386 through the same loader copied beside Debian's 32-bit
# Wine, which starts 32-bit programs under qemu-i386 (see i386-root.sh).

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
: "${DESKDANCER_WINE_ROOT:=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/wine}"
export WINEDEBUG=-all
# No Mono or Gecko installers, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
_bench_display_pid=
_bench_prefixes=()
_bench_desk_root=$DESKDANCER_WINE_ROOT/two-monitors
# Prefixes for 32-bit programs are apart: wineboot must run through the 32-bit
# half too, to fill their syswow64 folder.
_bench_prefix_suffix=
# Marks a prefix as made with the settings below; a new setting takes a new mark.
_bench_ready=.deskdancer-ready-5

wine_bench_i386() {
    local root=$DESKDANCER_WINE_ROOT/i386
    mkdir -p "$DESKDANCER_WINE_ROOT"
    (
        flock 9
        "$(dirname "${BASH_SOURCE[0]}")/i386-root.sh" "$root"
    ) 9>"$DESKDANCER_WINE_ROOT/.lock-i386"
    WINE=$root/usr/lib/wine/wine64
    _bench_prefix_suffix=-i386
}

wine_bench_prefix() {
    local dpi=$1 desk=${2:-}
    export WINEPREFIX=$DESKDANCER_WINE_ROOT/prefix-$dpi${desk:+-$desk}$_bench_prefix_suffix
    _bench_prefixes+=("$WINEPREFIX")
    [ -f "$WINEPREFIX/$_bench_ready" ] && return 0
    mkdir -p "$DESKDANCER_WINE_ROOT"
    (
        flock 9
        [ -f "$WINEPREFIX/$_bench_ready" ] && exit 0
        rm -rf "$WINEPREFIX"
        local own_display=
        if [ -z "${DISPLAY:-}" ]; then
            wine_bench_start_display
            own_display=1
        fi
        "$WINE" wineboot -i >/dev/null 2>&1 || true
        # Wine's own fonts (Debian's fonts-wine: Tahoma, the design's font, and the
        # system fonts Wine expects), where every Windows program finds them, so
        # that what the tests see does not depend on the fonts the machine has.
        # Debian's Wine does not look in their folder by itself.
        local font
        for font in /usr/share/wine/fonts/*.ttf; do
            ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
        done
        "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
        "$WINE" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
            /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
        # No window manager runs on the bench's display: Wine draws the title
        # bars itself, so that they show in screenshots.
        "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
        # With RandR off, Wine reads the monitors from Xinerama only when told not to
        # ask XF86VidMode, which knows of one.
        if [ "$desk" = two ]; then
            "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v UseXVidMode /t REG_SZ /d N /f >/dev/null 2>&1
        fi
        # Wine plays through PulseAudio only when told so (and its wineserver started
        # after the setting).
        if [ "$desk" = sound ]; then
            "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Audio /t REG_SZ /d pulse /f >/dev/null 2>&1
        fi
        # A window Wine hands to a window manager waits for one at every show and
        # hide, to the end of its time limit when none runs. The shell's windows and
        # those of the form-layer tests go unmanaged; the program's own, which the
        # end-to-end tests drive, stay as a desktop has them.
        local program
        for program in explorer.exe ui_tests.exe app_win_tests.exe; do
            "$WINE" reg add "HKCU\\Software\\Wine\\AppDefaults\\$program\\X11 Driver" /v Managed /t REG_SZ /d N /f \
                >/dev/null 2>&1
        done
        "$WINESERVER" -w
        [ -n "$own_display" ] && wine_bench_stop_display
        if [ -n "$_bench_prefix_suffix" ] && [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
            echo "wine bench: the prefix $WINEPREFIX got no 32-bit half" >&2
            exit 1
        fi
        touch "$WINEPREFIX/$_bench_ready"
    ) 9>"$DESKDANCER_WINE_ROOT/.lock-$dpi${desk:+-$desk}$_bench_prefix_suffix"
}

wine_bench_start_display() {
    _bench_open_display _bench_xvfb
}

wine_bench_start_two_monitors() {
    _bench_layout=$1
    mkdir -p "$DESKDANCER_WINE_ROOT"
    _bench_open_display _bench_two_monitors
}

_bench_xvfb() {
    Xvfb "$1" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    echo $!
}

_bench_two_monitors() {
    (
        flock 9
        "$(dirname "${BASH_SOURCE[0]}")/two-monitors.sh" "$_bench_desk_root" "$1" "$_bench_layout"
    ) 9>"$DESKDANCER_WINE_ROOT/.lock-two-monitors"
}

# Starts an X server with STARTER (a function given the display, printing the
# server's pid) on the first free display from :90, and exports DISPLAY.
_bench_open_display() {
    local starter=$1 n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] && continue
        _bench_display_pid=$("$starter" ":$n")
        for _ in $(seq 100); do
            [ -e "/tmp/.X11-unix/X$n" ] && break
            kill -0 "$_bench_display_pid" 2>/dev/null || break
            sleep 0.1
        done
        if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$_bench_display_pid" 2>/dev/null; then
            export DISPLAY=":$n"
            return 0
        fi
    done
    echo "wine bench: could not start an X server with $starter" >&2
    return 1
}

wine_bench_start_sound() {
    export XDG_RUNTIME_DIR=$DESKDANCER_WINE_ROOT/pulse
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    pulseaudio --kill >/dev/null 2>&1 || true
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=capture" --load=module-always-sink >/dev/null 2>&1
    for _ in $(seq 50); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    pactl set-default-sink capture && pactl set-default-source capture.monitor
}

wine_bench_stop_sound() {
    if [ -n "${XDG_RUNTIME_DIR:-}" ]; then pulseaudio --kill >/dev/null 2>&1 || true; fi
    unset XDG_RUNTIME_DIR
}

wine_bench_screenshot() {
    import -display "$DISPLAY" -window root "$1"
}

wine_bench_stop_display() {
    if [ -n "$_bench_display_pid" ]; then
        kill "$_bench_display_pid" 2>/dev/null || true
        for _ in $(seq 50); do
            kill -0 "$_bench_display_pid" 2>/dev/null || break
            sleep 0.1
        done
        _bench_display_pid=
    fi
}

wine_bench_stop_prefixes() {
    local p
    for p in "${_bench_prefixes[@]}"; do
        WINEPREFIX=$p "$WINESERVER" -k 2>/dev/null || true
    done
}

wine_bench_stop() {
    wine_bench_stop_prefixes
    wine_bench_stop_sound
    wine_bench_stop_display
}
