#!/usr/bin/env bash
# Builds DeskDancer.exe (both Windows presets) again from a copy of the sources in
# another folder and compares it byte for byte with the build under build/: the
# same sources give the same executables, wherever and whenever they are built
# (no time stamp, no build paths). Run after the presets are built (scripts/test.sh).
#
#   scripts/check-reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."
copy=$(mktemp -d /tmp/deskdancer-again-XXXXXX)
trap 'rm -rf "$copy"' EXIT
# The sources as they are here, tracked files only, under another path.
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$copy"
status=0
for preset in win32 win64; do
    built=build/$preset/bin/DeskDancer.exe
    [ -f "$built" ] || { echo "reproducible: $built is missing (build the $preset preset first)" >&2; exit 1; }
    (cd "$copy" && cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" --target DeskDancer -j"$(nproc)" >/dev/null)
    if cmp -s "$built" "$copy/$built"; then
        echo "reproducible: $preset DeskDancer.exe is the same byte for byte ($(stat -c %s "$built") bytes)"
    else
        echo "reproducible: $preset DeskDancer.exe differs when built in $copy:" >&2
        cmp -l "$built" "$copy/$built" | head -5 >&2
        status=1
    fi
done
exit $status
