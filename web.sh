#!/usr/bin/env bash
# Builds the browser version into build-web/: index.html, the page's
# scripts, styles, icons, web app manifest and offline worker, qz.js,
# qz.wasm and qz.data (the demo data, built natively first). Serve that
# folder as static files, e.g.
#   python3 -m http.server --directory build-web 8000
# QZ_WEB_BENCH=1 also builds the page's bench build into
# build/web/cmake/bench-page/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
site="$here/build-web"
work="$here/build/web"          # AdPlug's source, the include links, the Emscripten build
[ "${QZ_SKIP_SETUP:-0}" = 1 ] || "$here/tools/setup-debian.sh" web
# Debian's emscripten needs Node to look in Debian's module folder.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The demo data and the page's option vocabularies, made by the native build.
cmake -S "$here" -B "$here/build" >/dev/null
cmake --build "$here/build" --target demo_data page_options -j"$(nproc)" >/dev/null

# AdPlug's emulators from Debian's source package.
mkdir -p "$work/adplug" "$work/include"
src="$(ls -d "$work"/adplug/adplug-*/src 2>/dev/null | head -n1 || true)"
if [ -z "$src" ]; then
  (cd "$work/adplug" && apt-get source -qq adplug >/dev/null 2>&1) || {
    echo "web: cannot get AdPlug's source package (apt-get source adplug; tools/setup-debian.sh adds the deb-src entry)" >&2
    exit 1
  }
  src="$(ls -d "$work"/adplug/adplug-*/src | head -n1)"
fi
ln -sfn "$src" "$work/include/adplug"
ln -sfn /usr/include/CLI "$work/include/CLI"   # CLI11 is headers only

# The configuration is CMakePresets.json's `web`; emcmake adds Emscripten's
# toolchain.
(cd "$here" && emcmake cmake --preset web -DQZ_ADPLUG_SRC="$src") >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
(cd "$here" && cmake --build --preset web -j"$(nproc)")
# QZ_WEB_BENCH=1: also the page's bench build (bench/web/page_cpu.js).
if [ "${QZ_WEB_BENCH:-0}" = 1 ]; then
  (cd "$here" && cmake --build --preset web --target qz_bench_page -j"$(nproc)")
fi

rm -rf "$site"   # made anew, so the offline copy keeps this build's files only
mkdir -p "$site"
cp "$work"/cmake/qz.js "$work"/cmake/qz.wasm "$work"/cmake/qz.data "$here"/web/* "$site"/
"$here/build/page_options" >"$site/qz-options.js"
# The page's icons (the tab's, the installed app's): the demo kit's logo,
# scaled by whole multiples.
cp "$here/build/tolvane.png" "$site/icon-128.png"
convert "$here/build/tolvane.png" -filter point -resize 200% "$site/icon-256.png"
convert "$here/build/tolvane.png" -filter point -resize 400% "$site/icon-512.png"
# The offline copy's worker gets the build's name (a digest of the page's
# files) and the list of the files to keep.
files=()
for f in "$site"/*; do
  [ "$(basename "$f")" = qz-sw.js ] || files+=("$(basename "$f")")
done
build="$(cd "$site" && cat "${files[@]}" | sha256sum | cut -c1-16)"
list="$(printf "', '%s" "${files[@]}")"
sed -e "s/@QZ_BUILD@/$build/" -e "s/'@QZ_FILES@'/'${list:4}'/" "$here/web/qz-sw.js" >"$site/qz-sw.js"
echo "web: build-web/ is ready to serve as static files"
