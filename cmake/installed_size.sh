#!/bin/sh
# Sets the Installed-Size field of the Debian package $1 as Debian's own tools
# compute it (deb-substvars(5)): each regular file's size rounded up to a
# KiB, one KiB for every other object, a hard link's file counted once; read
# from the package's own file list, so that it is the same on any file
# system. The control member is written again with the package's time stamp
# (SOURCE_DATE_EPOCH when set), owned by root, so the package still repeats.
set -eu
deb=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

ar x "$deb"
data=$(ls data.tar.*)
control=$(ls control.tar.*)
size=$(tar -tvf "$data" | awk '
    substr($1, 1, 1) == "-" { total += int(($3 + 1023) / 1024); next }
    substr($1, 1, 1) == "h" { next }
    { total += 1 }
    END { print total }')

mkdir control
tar -xf "$control" -C control
sed -i "s/^Installed-Size: .*/Installed-Size: $size/" control/control
stamp=${SOURCE_DATE_EPOCH:-$(stat -c %Y control/control)}
members=$(tar -tf "$control")
rm "$control"
# The members in the order the package had them.
(cd control && tar -c --owner=0 --group=0 --numeric-owner --mtime="@$stamp" --no-recursion $members) |
    gzip -9 -n >control.tar.gz
rm "$deb"
ar rcD "$deb" debian-binary control.tar.gz "$data"
