#!/usr/bin/env bash
# Installs what building, running and testing DeskDancer needs on Debian 12,
# skipping what is already there. Sourced or run by run.sh and test.sh.
set -euo pipefail

packages=(
    cmake ninja-build g++ git
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
    wine wine64 fonts-wine xvfb x11-utils imagemagick libz-mingw-w64 clang-format shellcheck
    pulseaudio pulseaudio-utils
    googletest libbenchmark-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev
    librlottie-dev clang-14 libclang-rt-14-dev
    python3 python3-pil python3-numpy
)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

# The tests run the 32-bit release through Debian's 32-bit Wine, unpacked
# privately (tests/wine/i386-root.sh); apt must know the i386 packages for that.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture to dpkg (for the 32-bit Wine the tests unpack)"
    $sudo dpkg --add-architecture i386
    $sudo apt-get update -q
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
