#!/usr/bin/env bash
# Whether the tests leave anything in /tmp. "record FILE" notes what is there
# before the tests; "compare FILE", after them, fails on anything new: a file
# or folder at the top of /tmp, or an X server's socket. The folders that
# hold X servers' sockets are shared by every server on the machine and are
# not counted.
set -euo pipefail

# What /tmp holds now, one entry a line.
listing() {
    find /tmp /tmp/.X11-unix -mindepth 1 -maxdepth 1 2>/dev/null |
        grep -vxE '/tmp/\.(X11|ICE|XIM|font|Test)-unix' | sort -u
}

case ${1:-} in
record)
    listing >"$2"
    ;;
compare)
    left=$(comm -13 "$2" <(listing))
    if [ -n "$left" ]; then
        echo "FAIL: the tests left these in /tmp:"
        echo "$left"
        exit 1
    fi
    echo "the tests left nothing in /tmp"
    ;;
*)
    echo "usage: $0 record|compare FILE" >&2
    exit 2
    ;;
esac
