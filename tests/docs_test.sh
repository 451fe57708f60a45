#!/usr/bin/env bash
# Checks README.md and the pages in docs/: every relative link leads to a
# file, every path of the checkout they name exists, and every script the
# README tells a user to run is there and executable.
set -euo pipefail
cd "$(dirname "$0")/.."
fail=0
problem() { echo "FAIL: $1"; fail=1; }

pages=(README.md docs/*.md)
for page in "${pages[@]}"; do
    dir=$(dirname "$page")
    # Relative links, [text](target), without their #anchor.
    while read -r target; do
        target=${target%%#*}
        [ -z "$target" ] || [ -e "$dir/$target" ] || problem "$page links to $target, which is not there"
    done < <(grep -o '](\([^)]*\))' "$page" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*:')
    # Paths in code spans that start at a top folder of the checkout; a
    # {a,b} in one stands for both.
    while read -r path; do
        for one in $(eval echo "$path"); do
            [ -e "$one" ] || problem "$page names $one, which is not there"
        done
    done < <(grep -o '`[^`]*`' "$page" | tr -d '`' | awk '{ print $1 }' |
             grep -E '^(src|tests|scripts|data|docs|cmake|bench|tools|web|\.ci)/[^ ]*[A-Za-z0-9}]$' | sort -u)
done

# Commands the README gives: in its sh blocks and its code spans alike.
while read -r script; do
    [ -x "$script" ] || problem "README.md tells a user to run $script, which is not an executable file"
done < <({ awk '/^```sh/ { on = 1; next } /^```/ { on = 0 } on' README.md; grep -o '`[^`]*`' README.md | tr -d '`'; } |
         grep -oE '(^|[ /])scripts/[A-Za-z0-9_.-]+\.sh' | sed 's/^[ \/]*//' | sort -u)

[ $fail -eq 0 ] && echo "docs: every link, path and script named is there"
exit $fail
