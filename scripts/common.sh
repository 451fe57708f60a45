# Sourced by the scripts that build something to ship: what they share.

# Sets SOURCE_DATE_EPOCH, unless it is given, to the last commit's time, so
# that one commit gives the same bytes wherever and whenever it is built.
use_commit_time() {
    if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
        if ! SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null); then
            echo "$(basename "$0"): no git history to take the time stamps from; set SOURCE_DATE_EPOCH" >&2
            exit 1
        fi
    fi
    export SOURCE_DATE_EPOCH
}

# same_bytes WHAT FIRST SECOND: says so when two builds of WHAT gave the same
# bytes; returns 1 naming both files when they did not.
same_bytes() {
    if ! cmp "$2" "$3"; then
        echo "$(basename "$0"): two builds of $1 gave other bytes: $2 and $3" >&2
        return 1
    fi
    echo "$(basename "$0"): two builds of $1 give the same bytes ($(stat -c %s "$2") bytes)"
}

# logged LOG WHAT COMMAND...: runs COMMAND with all its output in the file
# LOG; where it fails, shows LOG and stops, saying that WHAT failed.
logged() {
    local log=$1 what=$2
    shift 2
    "$@" >"$log" 2>&1 || {
        cat "$log" >&2
        echo "$(basename "$0"): $what failed; the log above is in $log" >&2
        exit 1
    }
}

# Copies the checkout, with its history for the time stamps but none of its
# builds or installed modules, into the folder $1.
copy_checkout() {
    tar -c --exclude='./build*' --exclude=node_modules . | tar -x -C "$1"
}
