#!/usr/bin/env bash
# Packs the Windows build (./windows.sh calls it):
#   windows-pack.sh BUILD_DIR DEPS_PREFIX
# makes BUILD_DIR/tolvane-win64/ and BUILD_DIR/tolvane-win64.zip: the
# programs, the recorder module, the DLLs they load (found by reading their imports, from the
# prefix and MinGW's runtime), the demo data, the launchers, the user's
# guide, and every licence with a note of where the sources are. The same
# build packs the same zip, byte for byte.
set -euo pipefail
build="$1" prefix="$2"
here="$(cd "$(dirname "$0")/.." && pwd)"
host=x86_64-w64-mingw32
name=tolvane-win64
stage="$build/$name"
rm -rf "$stage" "$build/$name.zip"
# The commit's time stamps the files, and strip's PE headers too.
stamp="$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 0)"
export SOURCE_DATE_EPOCH="$stamp"
mkdir -p "$stage/licences"

for program in intro ending qztool; do
  $host-strip -o "$stage/$program.exe" "$build/$program.exe"
done
# The recorder, a module the programs load when a recording is asked for.
$host-strip --strip-unneeded -o "$stage/qz_recorder.dll" "$build/qz_recorder.dll"

# The DLLs: each import found in the prefix or MinGW's runtime, and theirs
# in turn; the rest are Windows' own.
find_dll() {
  local f
  for f in "$prefix/bin/$1" "$($host-g++-posix -print-file-name="$1")" "/usr/$host/lib/$1"; do
    [ -f "$f" ] && { echo "$f"; return 0; }
  done
  return 1
}
queue=("$stage"/*.exe "$stage/qz_recorder.dll")
while [ ${#queue[@]} -gt 0 ]; do
  file="${queue[0]}"
  queue=("${queue[@]:1}")
  for dll in $($host-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    [ -e "$stage/$dll" ] && continue
    if found="$(find_dll "$dll")"; then
      $host-strip --strip-unneeded -o "$stage/$dll" "$found"
      queue+=("$stage/$dll")
    fi
  done
done

cp -r "$build/demo-data" "$stage/demo-data"
# The launchers and the guide, with Windows' line ends.
for f in play-intro.bat play-ending.bat README-Windows.txt; do
  sed 's/$/\r/' "$here/packaging/windows/$f" >"$stage/$f"
done

# Licences: the project's, each library's from its source package, zlib's
# and the MinGW runtime's from Debian, the fonts' behind the demo font.
lic="$stage/licences"
cp "$here/LICENSE" "$lic/tolvane-GPL-3.0.txt"
cp -r "$prefix/licences/." "$lic/"
cp /usr/share/doc/libz-mingw-w64/copyright "$lic/zlib-copyright.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$lic/gcc-runtime-copyright.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$lic/mingw-w64-copyright.txt"
for font in fonts-noto-cjk xfonts-terminus; do
  [ -f "/usr/share/doc/$font/copyright" ] && cp "/usr/share/doc/$font/copyright" "$lic/$font-copyright.txt"
done
cp "$here/assets/fontkit/SOURCES.md" "$lic/font-kit-SOURCES.md"
{
  echo "Where the sources of this build are"
  echo
  echo "Tolvane: the project's source tree, commit $(git -C "$here" rev-parse --short=12 HEAD 2>/dev/null || echo unknown);"
  echo "./windows.sh and tools/windows-deps.sh there built this zip."
  echo
  echo "The libraries: Debian 12's source packages (apt-get source NAME=VERSION),"
  echo "cross-built with MinGW-w64 by tools/windows-deps.sh:"
  sed 's/^/  /' "$prefix/versions.txt"
  echo "  zlib: Debian's libz-mingw-w64 $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev 2>/dev/null)"
  echo "  GCC and MinGW-w64 runtime: Debian's gcc-mingw-w64 $(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix 2>/dev/null), mingw-w64 $(dpkg-query -W -f='${Version}' mingw-w64-common 2>/dev/null)"
} | sed 's/$/\r/' >"$stage/SOURCES.txt"

# Fixed times and order, no extra attributes: the same zip every time.
find "$stage" -exec touch -h -d "@$stamp" {} +
(cd "$build" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$name.zip")
echo "windows: $build/$name.zip ($(du -h "$build/$name.zip" | cut -f1))"
