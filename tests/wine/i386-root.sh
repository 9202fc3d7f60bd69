#!/usr/bin/env bash
# Makes the private folder that lets the 32-bit release run on a 64-bit-only
# machine: Debian's 32-bit Wine loader and its i386 libraries, unpacked (never
# installed), run under qemu-i386 user emulation. Both halves share the native
# 64-bit wineserver and prefix, as a normal wine32 + wine64 install does.
#
#   tests/wine/i386-root.sh ROOT      make ROOT once (about 2 minutes), then reuse it
#
# How the pieces meet:
#   - Wine starts a 32-bit process by executing "wine-preloader" beside the
#     32-bit loader. Here that file is a small script that runs the loader under
#     qemu-i386, so no binfmt registration or kernel setting is needed.
#   - A copy of the 64-bit loader sits beside the 32-bit one (with the host's
#     64-bit dll tree linked in), so every 64-bit Wine process started from
#     ROOT/usr/lib/wine/wine64 finds that script when it starts a 32-bit child.
#   - qemu-i386 comes from bookworm-backports' qemu-user (10.x): bookworm's own
#     7.2 ignores the address hints Wine reserves memory with, and a start then
#     takes minutes. Only that one static file is unpacked; the system's apt
#     sources are left as they are.
# Needs (scripts/deps.sh installs them): wine64 and libwine, libz-mingw-w64, and
# the i386 architecture known to dpkg.
set -euo pipefail

root=$(realpath -m "${1:?usage: i386-root.sh ROOT}")
say() { echo "i386 root: $*" >&2; }
die() {
    say "$*"
    exit 1
}

wine_version=$(dpkg-query -W -f='${Version}' libwine)
[ "$(cat "$root/.complete" 2>/dev/null)" = "$wine_version" ] && exit 0
[ "$(id -u)" -eq 0 ] || die "must run as root once, to ask apt for the i386 packages"
dpkg --print-foreign-architectures | grep -qx i386 || die "dpkg does not know i386 (scripts/deps.sh adds it)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$root"
mkdir -p "$root"

# qemu-i386 from bookworm-backports, through apt lists of our own. The mirror
# is the one apt already uses for bookworm.
# shellcheck disable=SC2016 # apt's own placeholders, not the shell's
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' |
    awk '$2 == "bookworm" { print $1; exit }')
[ -n "$mirror" ] || die "apt has no bookworm source to take bookworm-backports from"
apt_dir=$work/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
echo "deb $mirror bookworm-backports main" >"$apt_dir/sources.list"
private_apt=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Architecture=amd64" -o "APT::Architectures=amd64" -o "APT::Sandbox::User=root")
say "qemu-user from bookworm-backports"
apt-get "${private_apt[@]}" update -qq || die "bookworm-backports cannot be reached"
(cd "$work" && apt-get "${private_apt[@]}" download -qq qemu-user/bookworm-backports) ||
    die "qemu-user is not in bookworm-backports"
mkdir -p "$root/bin"
dpkg-deb --fsys-tarfile "$work"/qemu-user_*.deb | tar -x -O ./usr/bin/qemu-i386 >"$root/bin/qemu-i386"
chmod +x "$root/bin/qemu-i386"
rm -f "$work"/qemu-user_*.deb

# The 32-bit loader and libraries of exactly the installed Wine build, with the
# i386 packages apt would install beside them (asked as a simulation only).
if ! apt-cache show libwine:i386 >/dev/null 2>&1; then apt-get update -qq; fi
say "resolving wine32:i386 and libwine:i386 $wine_version"
packages=$(apt-get install -s --no-install-recommends "libwine:i386=$wine_version" "wine32:i386=$wine_version" \
    libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386 libxfixes3:i386 \
    libxinerama1:i386 libxcomposite1:i386 libxxf86vm1:i386 |
    sed -nE 's/^Inst ([^ ]+:i386) (\[[^]]*\] )?\(([^ ]+) .*/\1=\3/p')
[ -n "$packages" ] || die "apt could not resolve the i386 packages"
say "downloading $(echo "$packages" | wc -l) i386 packages"
mkdir -p "$work/debs"
# shellcheck disable=SC2086 # one word per package
(cd "$work/debs" && apt-get -o APT::Sandbox::User=root download -qq $packages)
ls "$work"/debs/wine32_*_i386.deb "$work"/debs/libwine_*_i386.deb >/dev/null 2>&1 || die "the download failed"
say "unpacking"
for deb in "$work"/debs/*.deb; do dpkg-deb -x "$deb" "$root"; done

# What libwine's installation would have done: the MinGW zlib1.dll as a Wine
# built-in dll (user32 needs it).
zlib=/usr/i686-w64-mingw32/lib/zlib1.dll
[ -f "$zlib" ] || die "$zlib is missing (package libz-mingw-w64)"
{
    head -c 64 "$zlib"
    printf 'Wine builtin DLL'
    head -c 16 /dev/zero
    tail -c +97 "$zlib"
} >"$root/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll"
# The 32-bit dynamic linker must find the root's libraries, not the host's /lib32.
echo 'include /etc/ld.so.conf.d/*.conf' >"$root/etc/ld.so.conf"
ldconfig -r "$root"

# The hybrid: the host's 64-bit loader and dll tree beside the 32-bit ones, and
# the preloader script that runs every 32-bit start under qemu.
cp /usr/lib/wine/wine64 "$root/usr/lib/wine/wine64"
mkdir -p "$root/usr/lib/x86_64-linux-gnu"
ln -sfn /usr/lib/x86_64-linux-gnu/wine "$root/usr/lib/x86_64-linux-gnu/wine"
cat >"$root/usr/lib/wine/wine-preloader" <<EOF
#!/bin/sh
# Runs the 32-bit Wine loader (\$1) under qemu user emulation.
export WINELOADERNOEXEC=1
exec "$root/bin/qemu-i386" -L "$root" "\$@"
EOF
chmod +x "$root/usr/lib/wine/wine-preloader"
echo "$wine_version" >"$root/.complete"
say "ready ($(du -sh "$root" | cut -f1))"
