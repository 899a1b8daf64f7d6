#!/usr/bin/env bash
# Packs the Windows build (./windows.sh calls it):
#   windows-pack.sh BUILD_DIR DEPS_PREFIX
# makes BUILD_DIR/tolvane-win64/ and BUILD_DIR/tolvane-win64.zip: the
# programs, the recorder module, the DLLs they load (found by reading their imports, from the
# prefix and MinGW's runtime), the demo data, the launchers, the user's
# guide, and every licence with a note of where the sources are (the
# corresponding source is tools/windows-source.sh's archive beside it).
# The same build packs the same zip, byte for byte.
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

# Licences: the project's, each library's from its source package, zlib's,
# CLI11's (compiled into the programs) and the MinGW runtime's from
# Debian, and the fonts' behind the demo font from the font kit.
lic="$stage/licences"
cp "$here/LICENSE" "$lic/tolvane-GPL-3.0.txt"
cp -r "$prefix/licences/." "$lic/"
cp /usr/share/doc/libz-mingw-w64/copyright "$lic/zlib-copyright.txt"
cp /usr/share/doc/libcli11-dev/copyright "$lic/CLI11-copyright.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$lic/gcc-runtime-copyright.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$lic/mingw-w64-copyright.txt"
cp "$here/assets/fontkit/OFL.txt" "$lic/fonts-OFL-1.1.txt"
cp "$here/assets/fontkit/SOURCES.md" "$lic/font-kit-SOURCES.md"
commit="$(git -C "$here" rev-parse --short=12 HEAD 2>/dev/null || echo unknown)"
{
  echo "Where the sources of this build are"
  echo
  echo "tolvane-win64-source.zip, made beside this zip by the same build, is"
  echo "its corresponding source: the project's source tree at commit $commit"
  echo "and the Debian 12 source packages (the .dsc, the upstream tarballs"
  echo "and Debian's changes) of everything compiled or linked into the"
  echo "programs and DLLs here:"
  sed 's/^/  /' "$prefix/sources.txt"
  echo
  echo "How it was built: ./windows.sh in the project's tree, on Debian 12."
  echo "tools/windows-deps.sh cross-builds SDL2, libpng, libbinio, AdPlug,"
  echo "x264, libvpx, Opus and FFmpeg from those packages with Debian's"
  echo "MinGW-w64 ($(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)); CMake builds the programs against"
  echo "them (cmake/mingw-w64.cmake), with zlib, CLI11, the GCC runtime and"
  echo "the MinGW-w64 runtime as Debian packages them; tools/windows-pack.sh"
  echo "packs this zip. The licences/ folder holds every part's notice."
} | sed 's/$/\r/' >"$stage/SOURCES.txt"

# Fixed times and order, no extra attributes: the same zip every time.
find "$stage" -exec touch -h -d "@$stamp" {} +
(cd "$build" && find "$name" -print | LC_ALL=C sort | TZ=UTC zip -q -X -9 -@ "$name.zip")
echo "windows: $build/$name.zip ($(du -h "$build/$name.zip" | cut -f1))"
