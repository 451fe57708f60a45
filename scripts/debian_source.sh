#!/usr/bin/env bash
# Fetches a Debian package's original source tarball with the system's apt,
# from the same Debian archive and suites as the system's own package lists,
# through a private list of deb-src lines (the system's apt configuration is
# left alone), and checks it against a pinned SHA-256.
#   scripts/debian_source.sh PACKAGE FOLDER PIN
# PIN is a file holding "SHA256 TARBALL". Once FOLDER/TARBALL is there as
# pinned, nothing is fetched again.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: scripts/debian_source.sh PACKAGE FOLDER PIN" >&2; exit 2; }
package=$1 folder=$2 pin=$3
read -r sha tarball_name <"$pin"
tarball=$folder/$tarball_name

# Whether the tarball is there, as pinned.
source_ok() {
    [ -f "$tarball" ] && [ "$(sha256sum "$tarball" | cut -d' ' -f1)" = "$sha" ]
}
source_ok && exit 0

apt_dir=$folder/apt
rm -rf "$apt_dir"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
# One-line lists: each deb line of Debian's main archive, as deb-src.
{ cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
    sed -n 's|^deb \(\[[^]]*\] \)\{0,1\}\(\S*/debian/\{0,1\}\) |deb-src \1\2 |p' >"$apt_dir/parts/swarm.list"
# deb822 sources: each stanza of Debian's main archive, as deb-src.
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v RS= -v ORS='\n\n' '/URIs:[^\n]*\/debian\/?(\n|$)/ && /Types:[^\n]*deb/ {
        sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
done >"$apt_dir/parts/swarm.sources"
apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
     -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=true)
"${apt[@]}" update >/dev/null
# Only the original source must come: the packaging tarball is not needed,
# and has been missing from the archive.
log=$apt_dir/source.log
(cd "$folder" && "${apt[@]}" source --download-only "$package" >"$log" 2>&1) || true
if ! source_ok; then
    echo "$package: $tarball_name missing or not the pinned one ($sha); apt said:" >&2
    sed 's/^/  /' "$log" >&2
    exit 1
fi
