#!/usr/bin/env bash
# Cross-builds the Windows build's libraries with MinGW-w64 from Debian's
# source packages (apt-get source; tools/setup-debian.sh adds the deb-src
# entry): SDL2, libpng, libbinio, AdPlug, x264, libvpx, opus and
# FFmpeg (only what the recorder uses); zlib is Debian's libz-mingw-w64-dev.
# Everything lands in a cache outside the clone,
#   ${XDG_CACHE_HOME:-$HOME/.cache}/tolvane-win64/<key>/
# where the key is made from the source versions and this recipe's
# revision, so a second run (and CI on the same machine) reuses it. A
# package that is built leaves a stamp; a run that broke off goes on from
# the first one without. Prints the prefix on its last line.
set -euo pipefail

# Bump when a package's build flags change: the cache key changes with it.
recipe=2
host=x86_64-w64-mingw32
export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
export STRIP=$host-strip WINDRES=$host-windres RC=$host-windres
jobs="$(nproc)"

cache="${XDG_CACHE_HOME:-$HOME/.cache}/tolvane-win64"
sources="$cache/src"
mkdir -p "$sources"

packages=(libsdl2 libpng1.6 libbinio adplug x264 libvpx opus ffmpeg)

# Every source version Debian offers for a package, newest first.
versions_of() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u -r -V
}

# The key: the offered versions and the recipe, so an update of Debian's
# archive or of the flags builds anew.
key_text="recipe=$recipe host=$host $($CC -dumpfullversion 2>/dev/null)"
for p in "${packages[@]}"; do
  v="$(versions_of "$p" | tr '\n' ' ')"
  [ -n "$v" ] || { echo "windows-deps: no source package $p (tools/setup-debian.sh windows adds the deb-src entry)" >&2; exit 1; }
  key_text+=" $p=$v"
done
key="$(printf '%s' "$key_text" | sha256sum | cut -c1-16)"
prefix="$cache/$key"
work="$prefix/build"
log="$prefix/build.log"
mkdir -p "$prefix"/{bin,lib/pkgconfig,include} "$work"
printf '%s\n' "$key_text" >"$prefix/key.txt"

# Downloads a package's source (the newest version that the archive still
# serves: the security archive drops superseded ones) and unpacks it into
# $work/<package>; sets $src to the unpacked folder.
fetch() {
  local p="$1" v dsc
  src="$work/$p/src"
  [ -d "$src" ] && return 0
  for v in $(versions_of "$p"); do
    dsc="$sources/${p}_${v#*:}.dsc"
    if [ ! -e "$dsc" ]; then
      (cd "$sources" && apt-get source --download-only -qq "$p=$v" >/dev/null 2>&1) || continue
    fi
    [ -e "$dsc" ] || continue
    rm -rf "$work/$p"
    mkdir -p "$work/$p"
    dpkg-source --no-check -x "$dsc" "$src" >/dev/null
    echo "$p $v" >"$work/$p/version"
    return 0
  done
  echo "windows-deps: cannot download any version of $p's source" >&2
  exit 1
}

# Runs one package's build unless its stamp is there.
build() {
  local p="$1"
  [ -e "$work/$p/done" ] && return 0
  fetch "$p"
  echo "windows-deps: building $p ($(cut -d' ' -f2 "$work/$p/version"))" >&2
  if ! (cd "$src" && "build_$p") >>"$log" 2>&1; then
    echo "windows-deps: $p failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
  touch "$work/$p/done"
}

export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/$host/lib/pkgconfig"
export PKG_CONFIG_PATH=""
export CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"
# No path of this machine in what is shipped: the sources' and the
# prefix's paths in __FILE__ and debug names are made relative to the cache.
reproducible="-ffile-prefix-map=$cache=."
export CFLAGS="-O2 $reproducible" CXXFLAGS="-O2 $reproducible"
autotools=(--host=$host --prefix="$prefix")

build_libsdl2() {
  ./configure "${autotools[@]}" --enable-shared --disable-static
  make -j"$jobs" && make install
}

build_libpng1.6() {
  ./configure "${autotools[@]}" --disable-shared --enable-static
  make -j"$jobs" && make install
}

# libbinio and AdPlug: their configure scripts are older than the mingw
# triplets; made anew.
build_libbinio() {
  autoreconf -fi
  ./configure "${autotools[@]}" --disable-shared --enable-static
  make -j"$jobs" && make install
}

build_adplug() {
  autoreconf -fi
  ./configure "${autotools[@]}" --disable-shared --enable-static
  make -j"$jobs" && make install
}

build_x264() {
  ./configure --host=$host --cross-prefix=$host- --prefix="$prefix" --enable-static --disable-cli \
    --disable-opencl --disable-lavf --disable-swscale --disable-ffms --disable-gpac --disable-lsmash
  make -j"$jobs" && make install
}

build_libvpx() {
  CROSS=$host- ./configure --target=x86_64-win64-gcc --prefix="$prefix" --enable-static --disable-shared \
    --disable-examples --disable-tools --disable-docs --disable-unit-tests --disable-vp8 \
    --enable-vp9-encoder --disable-vp9-decoder
  # vpx_codec_build_config() returns the configure line, the prefix in it.
  sed -i "s|$cache|.|g" vpx_config.c
  make -j"$jobs" && make install
}

# Opus adds _FORTIFY_SOURCE where it is not defined, which on MinGW needs
# libssp (__memcpy_chk) from whatever links it; off, with its stack
# protector.
build_opus() {
  CPPFLAGS="$CPPFLAGS -D_FORTIFY_SOURCE=0" \
    ./configure "${autotools[@]}" --disable-shared --enable-static --disable-doc --disable-extra-programs \
    --disable-stack-protector
  make -j"$jobs" && make install
}

# Only the libraries, codecs, containers and the file protocol the
# recorder uses (the subtitle encoders for its caption streams: SubRip in
# .mkv, mov_text in .mp4, WebVTT in .webm); shared, so the programs and
# the recorder share one copy.
build_ffmpeg() {
  ./configure --enable-cross-compile --cross-prefix=$host- --arch=x86_64 --target-os=mingw32 \
    --cc="$CC" --cxx="$CXX" --prefix="$prefix" --pkg-config=pkg-config --pkg-config-flags=--static \
    --enable-shared --disable-static --enable-gpl --disable-autodetect --enable-w32threads \
    --disable-programs --disable-doc --disable-network --disable-avdevice --disable-avfilter --disable-postproc \
    --disable-everything \
    --enable-libx264 --enable-libvpx --enable-libopus \
    --enable-encoder=libx264,libx264rgb,flac,aac,libvpx_vp9,libopus,srt,movtext,webvtt \
    --enable-muxer=matroska,mp4,webm --enable-protocol=file \
    --enable-bsf=vp9_superframe,aac_adtstoasc,extract_extradata \
    --extra-cflags="-I$prefix/include $reproducible" --extra-ldflags="-L$prefix/lib"
  # avutil_configuration() returns the configure line, and the data folder
  # is compiled in: both name the prefix.
  sed -i "s|$cache|.|g" config.h
  make -j"$jobs" && make install
}

# A toolchain file for CMake-built packages (the project's own is in cmake/).
toolchain="$prefix/toolchain.cmake"
cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $CC)
set(CMAKE_CXX_COMPILER $CXX)
set(CMAKE_RC_COMPILER $RC)
set(CMAKE_FIND_ROOT_PATH $prefix /usr/$host)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

: >"$log"
for p in "${packages[@]}"; do build "$p"; done

# CLI11 is headers only: Debian's, with a package file for the prefix.
if [ ! -e "$prefix/lib/cmake/CLI11/CLI11Config.cmake" ]; then
  rm -rf "$prefix/include/CLI"
  cp -r /usr/include/CLI "$prefix/include/CLI"
  mkdir -p "$prefix/lib/cmake/CLI11"
  cat >"$prefix/lib/cmake/CLI11/CLI11Config.cmake" <<EOF
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
endif()
set(CLI11_FOUND TRUE)
EOF
fi

# Each package's licence as its source carries it (Debian's copyright file
# and upstream's own), and the versions built: the zip's notices.
for p in "${packages[@]}"; do
  dest="$prefix/licences/$p"
  [ -e "$dest/copyright" ] && continue
  mkdir -p "$dest"
  src="$work/$p/src"
  cp "$src/debian/copyright" "$dest/copyright"
  for f in "$src"/COPYING* "$src"/LICENSE* "$src"/PATENTS*; do
    [ -f "$f" ] && cp "$f" "$dest/"
  done
done
cat "$work"/*/version >"$prefix/versions.txt"

# The source packages of what else the zip ships or links in: the GCC and
# MinGW-w64 runtimes, zlib and CLI11, at the versions installed here (and
# GCC's own source, which Debian's MinGW-w64 GCC is built from). With the
# libraries' they are the corresponding source (tools/windows-source.sh).
toolchain=(gcc-mingw-w64-x86-64-posix-runtime mingw-w64-x86-64-dev libz-mingw-w64 libcli11-dev)
{
  cat "$work"/*/version
  dpkg-query -W -f='${source:Package} ${source:Version}\n${Built-Using}\n' "${toolchain[@]}" |
    sed -E 's/, /\n/g; s/ \(= ([^)]*)\)/ \1/g' | sed '/^$/d' | sort -u
} >"$prefix/sources.txt"
while read -r p v; do
  [ -e "$sources/${p}_${v#*:}.dsc" ] && continue
  echo "windows-deps: downloading the source of $p $v" >&2
  (cd "$sources" && apt-get source --download-only -qq "$p=$v" >/dev/null 2>&1) || {
    echo "windows-deps: cannot download the source of $p $v" >&2
    exit 1
  }
done <"$prefix/sources.txt"
echo "$prefix"
