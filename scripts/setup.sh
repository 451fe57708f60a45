#!/usr/bin/env bash
# Installs what the swarm needs to build and run; with --package what its
# Debian package needs, and with --test what its tests and benchmark need too;
# with --windows what the Windows build needs, and with --windows-test what
# its tests under Wine need as well; with --cross ARCH what the ARM package
# for ARCH (arm64 or armhf) needs, and with --cross-test ARCH what its tests
# under QEMU need as well; with --web what the web page needs, and with
# --web-test what its tests in a browser need as well; with --picture what
# the README's moving picture needs; with --fuzz what the fuzz targets need.
# Debian and Ubuntu only (apt); packages already present are left alone.
set -euo pipefail

usage="usage: scripts/setup.sh [--package | --test | --windows | --windows-test | --cross ARCH | --cross-test ARCH | --web | --web-test | --picture | --fuzz]"
mode=${1:-} arch=
case $mode in
'' | --package | --test | --windows | --windows-test | --web | --web-test | --picture | --fuzz)
    [ $# -le 1 ] || { echo "$usage" >&2; exit 2; } ;;
--cross | --cross-test)
    arch=${2:-}
    case $arch in
    arm64 | armhf) [ $# -eq 2 ] || { echo "$usage" >&2; exit 2; } ;;
    *) echo "setup: $mode takes arm64 or armhf" >&2; echo "$usage" >&2; exit 2 ;;
    esac ;;
*) echo "$usage" >&2; exit 2 ;;
esac
# sd-bus (libsystemd) asks the desktop's Settings portal about reduced motion.
packages=(g++ make cmake pkg-config liballegro4-dev libx11-dev libxxf86vm-dev libxrandr-dev libsystemd-dev)
case $mode in
--package | --test | --windows-test | --cross | --cross-test)
    # Debian's packaging tools, its linter, and man for the manual page.
    packages+=(dpkg-dev lintian man-db file) ;;
esac
case $mode in
--test | --windows-test | --cross-test)
    # GoogleTest and Google Benchmark; a private X server, input faking and
    # Xlib for screenshots; a window manager and its remote control for the
    # windowed mode; a Wayland compositor running X programs through
    # Xwayland; desktop-file-validate for the desktop entry.
    # Xorg's dummy video driver, whose screen switches modes as a monitor's
    # does, and xrandr to plug more monitors into it; xauth for a server that
    # wants a cookie. The X server's headers, autotools' runtime and perl,
    # to build the dummy driver again with a real driver's mode switch;
    # XDamage, for the start-up benchmark to see the first picture.
    # xsettingsd, a desktop's settings manager, to ask for reduced motion;
    # a session bus with the desktop's Settings portal and its GTK backend,
    # which reads GNOME's key from dconf, set with gsettings.
    packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps openbox wmctrl weston xwayland
               desktop-file-utils xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils xauth
               xserver-xorg-dev make perl libxdamage-dev xsettingsd dbus-daemon xdg-desktop-portal
               xdg-desktop-portal-gtk dconf-service libglib2.0-bin gsettings-desktop-schemas) ;;
esac
case $mode in
--windows | --windows-test)
    # MinGW-w64's compilers and Windows headers (DirectX among them), git for
    # the commit's time stamp, Python to pack the zip.
    packages+=(g++-mingw-w64-x86-64-posix git python3) ;;
esac
if [ "$mode" = "--windows-test" ]; then
    # Wine, and GoogleTest's source to cross-build it.
    packages+=(wine wine64 googletest)
fi
case $mode in
--web | --web-test)
    # Emscripten's compiler, with its C library built, and node, which it
    # runs on; git for the commit's time stamp, Python to pack the zip.
    packages+=(emscripten nodejs git python3) ;;
esac
if [ "$mode" = "--web-test" ]; then
    # The three browser engines to play the page in: Chromium, Firefox, and
    # WebKitGTK through its WebDriver server, which needs an X display
    # (xvfb-run gives it one); npm to fetch the module that drives the first
    # two: Debian's, unless the installed node brings its own. Noto's
    # Chinese, Japanese and Korean fonts, as a visitor from there has them:
    # without, the browsers lay those words out in a 4 MB fallback font,
    # wider and slower than any such visitor's.
    packages+=(chromium firefox-esr webkit2gtk-driver xvfb xauth fonts-noto-cjk)
    command -v npm >/dev/null 2>&1 || packages+=(npm)
fi
if [ "$mode" = "--picture" ]; then
    # giflib writes the picture; gifsicle makes it smaller, losing nothing.
    packages+=(libgif-dev gifsicle)
fi
if [ "$mode" = "--fuzz" ]; then
    # Clang with libFuzzer and its sanitizers.
    packages+=(clang libfuzzer-14-dev)
fi
if [ -n "$arch" ]; then
    # The cross compiler, and the target's libraries the program links, which
    # install beside the host's; the host's Allegro headers serve, since its
    # -dev package for another architecture does not.
    packages+=("crossbuild-essential-$arch" git "liballegro4.4:$arch" "libx11-dev:$arch" "libxxf86vm-dev:$arch"
               "libxrandr-dev:$arch" "libsystemd-dev:$arch" "libstdc++6:$arch")
fi
if [ "$mode" = "--cross-test" ]; then
    # QEMU's user-mode emulator, and GoogleTest's source to cross-build it.
    packages+=(qemu-user-static googletest)
fi

if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
    echo "setup: this system has no apt. Install these packages (Debian names) by hand:" >&2
    echo "  ${packages[*]}" >&2
    exit 1
fi

# Installed, as dpkg has it, includes a package whose triggers are still to
# run: its files are in place.
# A name without an architecture means this machine's own, or one for every
# architecture: another architecture's package of that name alone (armhf's
# libxrandr-dev, say) does not count.
native=$(dpkg --print-architecture 2>/dev/null || true)
status() {
    case $1 in
    *:*) dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null ;;
    *) dpkg-query -W -f='${db:Status-Status}' "$1:$native" 2>/dev/null ||
        dpkg-query -W -f='${db:Status-Status}' "$1:all" 2>/dev/null ;;
    esac
}
missing=()
for p in "${packages[@]}"; do
    case $(status "$p") in
    installed | triggers-pending | triggers-awaited) ;;
    *) missing+=("$p") ;;
    esac
done
# wine runs its 32-bit loader wherever one is installed. With armhf added to
# dpkg (the ARM stage), apt brings wine64's recommended wine32 as the ARM
# build, which cannot run here: any wine32 but x86's is taken out again.
foreign_wine32() {
    [ "$mode" = "--windows-test" ] || return 0
    dpkg-query -W -f='${db:Status-Status} ${binary:Package}\n' 'wine32:*' 2>/dev/null |
        awk '$1 == "installed" && $2 !~ /:i386$/ { print $2 }'
}
[ ${#missing[@]} -eq 0 ] && [ -z "$(foreign_wine32)" ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "setup: these packages are missing: ${missing[*]}" >&2
        echo "setup: there is no sudo here; as root, run:" >&2
        echo "  apt-get install ${missing[*]}" >&2
        [ -z "$(foreign_wine32)" ] || echo "  apt-get remove $(foreign_wine32)" >&2
        exit 1
    fi
    sudo=(sudo)
fi
# apt installs another architecture's packages once dpkg knows it.
if [ -n "$arch" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    echo "setup: adding the $arch architecture to dpkg"
    "${sudo[@]}" dpkg --add-architecture "$arch"
fi
# A fresh machine often has apt busy with its own upgrades at first: wait
# for it rather than fail.
lock_wait=600  # seconds
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$lock_wait)
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]} (waiting up to $lock_wait s for any other apt to finish)"
    # The package lists' own lock has no time-out: try again while it may be held.
    until "${apt[@]}" update -qq; do
        if [ "$SECONDS" -ge "$lock_wait" ]; then
            echo "setup: apt-get update still fails after $lock_wait s" >&2
            exit 1
        fi
        echo "setup: apt-get update failed (another apt may hold its lock); trying again in 10 s" >&2
        sleep 10
    done
    "${apt[@]}" install -y -qq "${missing[@]}"
fi
unwanted=$(foreign_wine32)
if [ -n "$unwanted" ]; then
    echo "setup: removing $unwanted, a wine32 that cannot run on this machine"
    # shellcheck disable=SC2086 # one package a word
    "${apt[@]}" remove -y -qq $unwanted
fi
