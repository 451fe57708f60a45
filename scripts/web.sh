#!/usr/bin/env bash
# Builds the swarm for the web: build-web/swarm-VERSION-web/, one folder
# holding the page (index.html and its scripts), the program (swarm.js,
# swarm.wasm, and swarm-wasm.js for a frame that may not fetch), the clip
# worker and its encoder, the service worker, the web app manifest and
# icons, and
# build-web/swarm-VERSION-web.zip of it, the same bytes for the same commit.
# The Allegro library's portable core is built once from Debian's source with
# Emscripten, checked against the SHA-256 pinned in cmake/; the web
# platform's drivers (web/allegro/) are built with the program, and the
# clip encoder with giflib's writer, from Debian's source pinned likewise.
#   scripts/web.sh                 the page and its zip
#   scripts/web.sh --serve [PORT]  the same, then serves the page on 127.0.0.1
#   scripts/web.sh --test          the same, then lints its scripts and tests it in Chromium,
#                                  Firefox and WebKit
#   scripts/web.sh --bench         the same, then times it in the three, the
#                                  warning's first words on a slow phone, and
#                                  Lighthouse's mobile preset three times in
#                                  English, French and Japanese
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
jobs=$(nproc)
out=$PWD/build-web
deps=$out/deps
usage="usage: scripts/web.sh [--serve [PORT] | --test | --bench]"

action=build port=8000
case ${1:-} in
'') ;;
--serve) action=serve port=${2:-8000}; [ $# -le 2 ] || { echo "$usage" >&2; exit 2; } ;;
--test | --bench) action=${1#--}; [ $# -eq 1 ] || { echo "$usage" >&2; exit 2; } ;;
*) echo "$usage" >&2; exit 2 ;;
esac
case $action in
test | bench) scripts/setup.sh --web-test ;;
*) scripts/setup.sh --web ;;
esac
use_commit_time
# Debian's node does not look in Debian's own module folder, where the
# modules emcc runs on (acorn among them) are.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
read -r source_sha tarball_name <cmake/allegro.sha256

# Builds the library's portable core into $deps/allegro, once: configured as
# plain Unix without X11, sound, modules or add-ons, and then without the
# Unix platform's own drivers and threads, which the web platform replaces.
# The Unix file routines stay: Emscripten's C library serves them.
build_core() {
    local prefix=$deps/allegro work=$deps/src-allegro
    [ -f "$prefix/lib/liballeg.a" ] && [ "$(cat "$prefix/source.sha256" 2>/dev/null)" = "$source_sha" ] && return
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    tar xzf "$deps/$tarball_name" -C "$work" --strip-components=1
    echo "web: building the Allegro library's portable core, once: a few minutes (its log: $deps/allegro.log)"
    core() {
        emcmake cmake -S "$work" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DSHARED=OFF -DWANT_MODULES=OFF -DWANT_X11=OFF -DWANT_OSS=OFF -DWANT_ALSA=OFF -DWANT_JACK=OFF \
            -DWANT_SGIAUDIO=OFF -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF \
            -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF -DRT_LIBRARY= &&
            cmake --build "$work/build" -j "$jobs" &&
            cmake --install "$work/build"
    }
    logged "$deps/allegro.log" "building the library" core
    local platform=() f
    for f in "$work"/src/unix/*.c "$work"/src/linux/*.c; do
        [ "$(basename "$f")" = ufile.c ] || platform+=("$(basename "$f").o")
    done
    local members
    members=$(emar t "$prefix/lib/liballeg.a")
    for f in "${platform[@]}"; do
        if grep -qx "$f" <<<"$members"; then emar d "$prefix/lib/liballeg.a" "$f"; fi
    done
    if emar t "$prefix/lib/liballeg.a" | grep -q '^u\(system\|drvlist\|timer\)\.c\.o$'; then
        echo "web: the Unix platform is still in the library" >&2
        exit 1
    fi
    echo "$source_sha" >"$prefix/source.sha256"
    rm -rf "$work"
}

# Unpacks giflib's source into $deps/giflib, once, for the page's clip encoder.
unpack_giflib() {
    local sha tarball
    read -r sha tarball <cmake/giflib.sha256
    [ "$(cat "$deps/giflib/source.sha256" 2>/dev/null)" = "$sha" ] && return
    rm -rf "$deps/giflib"
    mkdir -p "$deps/giflib"
    tar xzf "$deps/$tarball" -C "$deps/giflib" --strip-components=1
    echo "$sha" >"$deps/giflib/source.sha256"
}

# Builds the program and the clip encoder into $out/DIR, with the tests'
# seams where test=ON.
build_program() {
    local dir=$1 test=$2
    echo "web: building the program into $out/$dir (its log: $out/$dir.log)"
    program() {
        emcmake cmake -S . -B "$out/$dir" -DCMAKE_BUILD_TYPE=Release -DSWARM_ALLEGRO_PREFIX="$deps/allegro" \
            -DSWARM_GIFLIB_SOURCE="$deps/giflib" -DSWARM_WEB_TEST="$test" -DSWARM_TESTS=OFF -DSWARM_BENCH=OFF &&
            cmake --build "$out/$dir" -j "$jobs"
    }
    logged "$out/$dir.log" "building the program" program
}

page_scripts=(words.js page.js loading.js controls.js clip.js offline.js main.js)
# The page's words, one file a language (web/page/words/LANG.js), English first.
languages=(en)
for f in web/page/words/*.js; do
    f=$(basename "$f" .js)
    [ "$f" = en ] || languages+=("$f")
done
words_files=("${languages[@]/#/words/}")
words_files=("${words_files[@]/%/.js}")
page_files=(index.html "${page_scripts[@]}" "${words_files[@]}" swarm.js swarm.wasm swarm-wasm.js clip-worker.js
            clip-gif.js clip-gif.wasm sw.js manifest.webmanifest swarm.svg swarm-192.png swarm-512.png)

# Lays out the page from the program in $out/DIR, in folder PAGE: the
# version and the program's size go into the page, and the version with a
# digest of every other file into the service worker, so that each build
# has a cache of its own.
lay_out() {
    local dir=$1 page=$2
    rm -rf "$page"
    mkdir -p "$page/words"
    cp web/page/words/*.js "$page/words/"
    cp web/page/manifest.webmanifest "${page_scripts[@]/#/web/page/}" web/clip/clip-worker.js \
        data/swarm.svg data/swarm-192.png data/swarm-512.png "$out/$dir/swarm.js" "$out/$dir/swarm.wasm" \
        "$out/$dir/clip-gif.js" "$out/$dir/clip-gif.wasm" "$page/"
    sed -e "s/@VERSION@/$version/" -e "s/@WASM_BYTES@/$(stat -c %s "$page/swarm.wasm")/" \
        web/page/index.html >"$page/index.html"
    # The page's first script goes inline, with the languages it chooses
    # from, before the policy's hashes are taken.
    sed "s/'@LANGUAGES@'/'${languages[*]}'/" web/page/head.js |
        python3 -c 'import sys; p = sys.argv[1]; t = open(p).read().replace("@HEAD_SCRIPT@", sys.stdin.read())
open(p, "w").write(t)' "$page/index.html"
    python3 scripts/page_policy.py "$page/index.html"
    # The program's code as a script, for a page in a frame that may not
    # fetch its own files (a sandbox without allow-same-origin).
    { printf 'self.swarmWasm = "'; base64 -w0 "$page/swarm.wasm"; printf '";\n'; } >"$page/swarm-wasm.js"
    local digest f
    digest=$(cd "$page" && for f in "${page_files[@]}"; do [ "$f" = sw.js ] || cat "$f"; done |
        sha256sum | cut -c1-12)
    sed -e "s/@BUILD@/$version-$digest/" -e "s|'@WORDS@'|'${words_files[*]}'|" web/page/sw.js >"$page/sw.js"
}

mkdir -p "$deps"
scripts/debian_source.sh allegro4.4 "$deps" cmake/allegro.sha256
scripts/debian_source.sh giflib "$deps" cmake/giflib.sha256
build_core
unpack_giflib
build_program program OFF
version=$(sed -n 's/^project(swarm VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=swarm-$version-web
lay_out program "$out/$name"
zip=$out/$name.zip
files=()
for f in "${page_files[@]}"; do files+=("$name/$f=$out/$name/$f"); done
python3 scripts/zip.py "$zip" "$SOURCE_DATE_EPOCH" "${files[@]}"
echo "web: $out/$name/ and $zip"

case $action in
serve)
    echo "web: Ctrl+C stops the server"
    exec node web/serve.js "$out/$name" "$port" ;;
build) exit 0 ;;
esac

# The tests' build: seeded draws and a view of the screen; and the modules
# that drive the browsers, lint the scripts and audit the page, as the lock
# file pins them.
build_program program-test ON
lay_out program-test "$out/page-test"
(cd web && npm ci --no-audit --no-fund --loglevel=error)
if [ $action = test ]; then
    # Every script in web/ through ESLint, which must find nothing.
    (cd web && npx eslint --max-warnings 0)
    echo "web: ESLint found nothing in web/"
fi
export SWARM_WEB_PAGE=$out/$name SWARM_WEB_TEST_PAGE=$out/page-test

# WebKitGTK's browser needs an X display: a private one for the run.
in_x() {
    xvfb-run -a -s "-screen 0 1600x1200x24" "$@"
}

if [ $action = bench ]; then
    in_x node web/tests/bench.js
    # The page's first seconds on a phone: the warning in the visitor's
    # language, and Lighthouse's mobile preset in three languages.
    in_x node web/tests/first_words.js
    node web/tests/lighthouse.js
    exit
fi

# The desktop's model, for the page's to be compared with.
cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DSWARM_TESTS=OFF -DSWARM_BENCH=OFF >/dev/null
cmake --build "$out/native" --target swarm_web_model -j "$jobs" >/dev/null
export SWARM_WEB_MODEL=$out/native/swarm_web_model

# The same commit gives the same bytes: a copy of the checkout elsewhere,
# built from scratch, library and all.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
copy_checkout "$scratch"
"$scratch/scripts/web.sh" >/dev/null
same_bytes "$name.zip" "$zip" "$scratch/build-web/$name.zip" || exit 1

in_x node --test web/tests/
