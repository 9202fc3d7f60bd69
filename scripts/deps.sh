#!/usr/bin/env bash
# Installs what building, running and testing DeskDancer needs on Debian 12,
# skipping what is already there. Sourced or run by run.sh and test.sh.
set -euo pipefail

packages=(
    cmake ninja-build g++ git
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
    wine wine64 xvfb x11-utils imagemagick
    googletest libbenchmark-dev nlohmann-json3-dev libpng-dev zlib1g-dev
    librlottie-dev clang-14 libclang-rt-14-dev
    python3 python3-pil python3-numpy
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
