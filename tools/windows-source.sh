#!/usr/bin/env bash
# The corresponding source of the Windows zip (./windows.sh calls it):
#   windows-source.sh BUILD_DIR DEPS_PREFIX
# makes BUILD_DIR/tolvane-win64-source.zip beside tolvane-win64.zip: the
# project's tree at the commit the zip was built from, and the Debian
# source packages of everything compiled or linked into what the zip
# ships, as apt-get source fetched them (the .dsc, the tarballs and the
# patches), each checked against its .dsc. tools/windows-deps.sh lists
# them in DEPS_PREFIX/sources.txt and keeps them in its cache.
set -euo pipefail
build="$1" prefix="$2"
here="$(cd "$(dirname "$0")/.." && pwd)"
sources="$(dirname "$prefix")/src"
name=tolvane-win64-source
stage="$build/$name"
rm -rf "$stage" "$build/$name.zip"
stamp="$(git -C "$here" log -1 --format=%ct)"
commit="$(git -C "$here" rev-parse --short=12 HEAD)"
mkdir -p "$stage/debian"

# The project: its tree at the commit, as git has it.
git -C "$here" archive --format=tar.gz --prefix="tolvane-$commit/" -o "$stage/tolvane-$commit.tar.gz" HEAD

# The Debian source packages, one folder each.
while read -r package version; do
  dsc="${package}_${version#*:}.dsc"
  [ -f "$sources/$dsc" ] || { echo "windows-source: no $sources/$dsc (tools/windows-deps.sh downloads it)" >&2; exit 1; }
  dest="$stage/debian/$package"
  mkdir -p "$dest"
  cp "$sources/$dsc" "$dest/"
  sed -n '/^Files:/,/^[^ ]/s/^ \([0-9a-f]\{32\}\) [0-9]* \(.*\)$/\1  \2/p' "$sources/$dsc" >"$dest/.md5"
  while read -r _ file; do cp "$sources/$file" "$dest/"; done <"$dest/.md5"
  (cd "$dest" && md5sum --quiet -c .md5) || { echo "windows-source: $package's files do not match $dsc" >&2; exit 1; }
  rm "$dest/.md5"
done <"$prefix/sources.txt"

{
  echo "The corresponding source of tolvane-win64.zip"
  echo
  echo "tolvane-$commit.tar.gz: the project's source tree at commit $commit"
  echo "  (git archive). Its windows.sh built the zip on Debian 12: it cross-"
  echo "  builds the libraries below from these source packages with"
  echo "  tools/windows-deps.sh, the programs with CMake and Debian's MinGW-w64"
  echo "  (cmake/mingw-w64.cmake), and packs them with tools/windows-pack.sh."
  echo
  echo "debian/PACKAGE/: the Debian source packages of everything compiled or"
  echo "  linked into what the zip ships, as apt-get source fetched them (the"
  echo "  .dsc, the upstream tarballs and Debian's changes); dpkg-source -x"
  echo "  PACKAGE_VERSION.dsc unpacks one. gcc-12 is the source of GCC's runtime"
  echo "  libraries, which Debian's gcc-mingw-w64 builds from it:"
  sed 's/^/    /' "$prefix/sources.txt"
} | sed 's/$/\r/' >"$stage/README.txt"

# Fixed times and order: the same archive every time. The tarballs are
# compressed already.
find "$stage" -exec touch -h -d "@$stamp" {} +
(cd "$build" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -q -X -9 -n .gz:.xz:.bz2:.asc -@ "$name.zip")
echo "windows: $build/$name.zip ($(du -h "$build/$name.zip" | cut -f1))"
