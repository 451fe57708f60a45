#!/usr/bin/env bash
# Builds Xorg's dummy video driver from Debian's own source with one change:
# its mode switch is the X server's xf86SetSingleMode, as the modesetting
# driver's is (amdgpu, nouveau and intel do the same), so that an
# XFree86-VidMode switch sets every monitor as on a real machine rather than
# being only booked. The tests load it with Xorg -modulepath.
#   tests/real_driver.sh FOLDER     makes FOLDER/modules/drivers/dummy_drv.so
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
folder=$1
driver=$folder/modules/drivers/dummy_drv.so
read -r _ tarball_name <"$here/tests/real_driver.sha256"
mkdir -p "$folder"
"$here/scripts/debian_source.sh" xserver-xorg-video-dummy "$folder" "$here/tests/real_driver.sha256"

work=$folder/src
rm -rf "$work"
mkdir -p "$work"
# tar keeps the files' times, without which make would run autotools again.
tar xzf "$folder/$tarball_name" -C "$work" --strip-components=1
perl -0pi -e 's/(DUMMYSwitchMode\(SWITCH_MODE_ARGS_DECL\)\n\{\n)    return TRUE;/$1    SCRN_INFO_PTR(arg);\n    return xf86SetSingleMode(pScrn, mode, RR_Rotate_0);/' \
    "$work/src/dummy_driver.c"
if ! grep -q 'return xf86SetSingleMode(pScrn, mode, RR_Rotate_0);' "$work/src/dummy_driver.c"; then
    echo "real_driver: the dummy driver's mode switch is not where it was; nothing changed" >&2
    exit 1
fi
log=$folder/build.log
(cd "$work" && ./configure -q && make -j "$(nproc)") >"$log" 2>&1 || {
    cat "$log" >&2
    echo "real_driver: the driver did not build; the log above is in $log" >&2
    exit 1
}
mkdir -p "$(dirname "$driver")"
cp "$work/src/.libs/dummy_drv.so" "$driver"
rm -rf "$work"
