#!/usr/bin/env bash
# What the tests leave behind, and only that. "start DIR LOG" makes DIR, the
# TMPDIR every test and everything it starts works in, and an empty LOG, where
# the fixtures note the display numbers of the X servers they start.
# "finish DIR LOG", after the last test, fails if DIR is not empty, or if any
# of those displays still has its lock file or socket in /tmp; either way it
# then removes DIR and LOG. Other work on the machine may use /tmp as it likes
# meanwhile: it is none of this check's business.
set -euo pipefail

# Says why display n's file is still there: whose lock it is, and whether
# that process still runs.
why_left() {
    local owner
    owner=$(tr -d ' ' 2>/dev/null <"/tmp/.X$1-lock" || true)
    if [ -z "$owner" ]; then
        echo "no lock file names its server"
    elif kill -0 "$owner" 2>/dev/null; then
        echo "its server, pid $owner ($(cat "/proc/$owner/comm" 2>/dev/null)), is still running"
    else
        echo "its server, pid $owner, ended without removing it"
    fi
}

case ${1:-} in
start)
    rm -rf "$2"
    mkdir -p "$2"
    : >"$3"
    echo "the tests work in $2"
    ;;
finish)
    fail=0
    left=$(find "$2" -mindepth 1 -maxdepth 1 2>/dev/null | sort)
    if [ -n "$left" ]; then
        echo "FAIL: the tests left these in their TMPDIR, $2 (a fixture or a tool they ran did not clean up):"
        echo "$left"
        fail=1
    fi
    for n in $(sort -un "$3" 2>/dev/null); do
        for file in "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"; do
            if [ -e "$file" ]; then
                echo "FAIL: the tests' display :$n left $file: $(why_left "$n")"
                fail=1
            fi
        done
    done
    rm -rf "$2" "$3"
    [ $fail -eq 0 ] && echo "the tests left nothing behind"
    exit $fail
    ;;
*)
    echo "usage: $0 start|finish DIR LOG" >&2
    exit 2
    ;;
esac
