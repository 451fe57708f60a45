#!/usr/bin/env bash
# Installs what the swarm needs to build and run; with --package what its
# Debian package needs, and with --test what its tests and benchmark need too.
# Debian and Ubuntu only (apt); packages already present are left alone.
set -euo pipefail

packages=(g++ make cmake pkg-config liballegro4-dev libx11-dev libxxf86vm-dev)
if [ "${1:-}" = "--package" ] || [ "${1:-}" = "--test" ]; then
    # Debian's packaging tools, its linter, and man for the manual page.
    packages+=(dpkg-dev lintian man-db file)
fi
if [ "${1:-}" = "--test" ]; then
    # GoogleTest and Google Benchmark; a private X server, input faking and
    # Xlib for screenshots; a window manager and its remote control for the
    # windowed mode; a Wayland compositor running X programs through
    # Xwayland; desktop-file-validate for the desktop entry.
    packages+=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps openbox wmctrl weston xwayland
               desktop-file-utils)
fi

if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
    echo "setup: this system has no apt. Install these packages (Debian names) by hand:" >&2
    echo "  ${packages[*]}" >&2
    exit 1
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "setup: these packages are missing: ${missing[*]}" >&2
        echo "setup: there is no sudo here; as root, run:" >&2
        echo "  apt-get install ${missing[*]}" >&2
        exit 1
    fi
    sudo=(sudo)
fi
echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
