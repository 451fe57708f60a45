#!/usr/bin/env bash
# Makes the icon's PNGs (192 and 512 px for the web page's manifest), the
# window icon's XPM, the window manager's ARGB icon and the Windows icon from
# data/swarm.svg. Their output is committed; run this again after changing
# the SVG. Needs rsvg-convert (librsvg2-bin) and ImageMagick.
set -euo pipefail
[ $# -eq 0 ] || { echo "usage: scripts/icons.sh (it takes no arguments)" >&2; exit 2; }
cd "$(dirname "$0")/../data"

for size in 16 32 48 64 128 192 256 512; do
    rsvg-convert -w "$size" -h "$size" swarm.svg -o "swarm-$size.png"
done
# Some systems put a stand-in convert first on the PATH.
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert

# The window icon, as C source the program includes: 48 px, its few colours
# exact.
"$convert" swarm-48.png -colors 16 xpm:- | sed 's/^static const char \*[^[]*\[\]/static const char *swarm_xpm[]/' >swarm.xpm

# The icon docks and task switchers read (_NET_WM_ICON), as C source: for
# each size its width, its height, then its pixels row by row as 0xAARRGGBB.
{
    echo "// Made by scripts/icons.sh from data/swarm.svg; do not edit by hand."
    echo "// _NET_WM_ICON at 16, 32 and 48 px: width, height, then the pixels row"
    echo "// by row as 0xAARRGGBB."
    echo "static const unsigned long swarm_argb[] = {"
    for size in 16 32 48; do
        echo "    $size, $size,"
        "$convert" "swarm-$size.png" -depth 8 rgba:- | od -An -v -tx1 -w4 |
            awk '{ printf "0x%s%s%s%s,", $4, $1, $2, $3 } NR % 8 == 0 { print "" }' | sed 's/^/    /; s/,/, /g; s/ $//'
    done
    echo "};"
} >swarm-argb.h

# The Windows program's icon, which Explorer and the window show: 16, 32, 48
# and 256 px in one .ico.
"$convert" swarm-16.png swarm-32.png swarm-48.png swarm-256.png windows/swarm.ico
