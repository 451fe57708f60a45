#!/usr/bin/env bash
# Makes the icon's PNGs and the window icon's XPM from data/swarm.svg. Their
# output is committed; run this again after changing the SVG. Needs
# rsvg-convert (librsvg2-bin) and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/../data"

for size in 16 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" swarm.svg -o "swarm-$size.png"
done
# The window icon, as C source the program includes: 48 px, its few colours
# exact. Some systems put a stand-in convert first on the PATH.
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert
"$convert" swarm-48.png -colors 16 xpm:- | sed 's/^static const char \*[^[]*\[\]/static const char *swarm_xpm[]/' >swarm.xpm
