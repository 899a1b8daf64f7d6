#!/usr/bin/env bash
# Installs the Debian packages the project needs: `play` what building and
# playing needs, `web` that and the browser build, `test` (the default) all
# of it and what the tests and the package need (QZ_SKIP_WEB=1: without the
# browser's, QZ_SKIP_WINDOWS=1: without the Windows build's), `windows` the
# Windows build (./windows.sh). Idempotent and non-interactive; uses sudo
# when not root.
set -euo pipefail

play_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libxpresent-dev libpng-dev libcli11-dev libadplug-dev zlib1g-dev libpulse-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev libspeexdsp-dev libsoxr-dev
  xvfb xauth xdotool sox imagemagick netpbm time ffmpeg pulseaudio
  freedoom  # songs for the sequencer's check against npm's midi-file (with Node and npm, below)
  libfreetype-dev libharfbuzz-dev fonts-noto-cjk xfonts-terminus
  help2man desktop-file-utils lintian
  # the fuzz build: clang, libFuzzer and the sanitizer runtimes, llvm-symbolizer
  clang libclang-rt-dev llvm
)
# The browser build: Debian's emscripten, dpkg-dev for `apt-get source`
# (AdPlug's emulator sources come from its source package) and imagemagick
# (the page's icons); its test adds chromium and Node with npm (for
# puppeteer-core).
web_packages=(emscripten dpkg-dev imagemagick)
web_test_packages=(chromium)
# The Windows build: MinGW-w64 (posix threads), the tools that cross-build
# the libraries from Debian's source packages, zip, and Wine for its tests.
windows_packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
  dpkg-dev autoconf automake libtool nasm yasm zip unzip
  wine wine64 ffmpeg   # the tests: Wine, and ffprobe to read the recordings back
)
# Node with npm: the sequencer's check (midi-file) and the browser's test
# (puppeteer-core); Debian's, unless a Node with its own npm is there.
command -v npm >/dev/null || test_packages+=(nodejs npm)

packages=("${play_packages[@]}")
web=0
src=0  # a deb-src entry needed (apt-get source)
case "${1:-test}" in
  play) ;;
  web) packages+=("${web_packages[@]}"); web=1 ;;
  windows) packages+=("${windows_packages[@]}"); src=1 ;;
  test)
    packages+=("${test_packages[@]}")
    # QZ_SKIP_WEB=1: without the browser build and its test.
    if [ "${QZ_SKIP_WEB:-0}" != 1 ]; then
      packages+=("${web_packages[@]}" "${web_test_packages[@]}")
      web=1
    fi
    # QZ_SKIP_WINDOWS=1: without the Windows build and its test under Wine.
    if [ "${QZ_SKIP_WINDOWS:-0}" != 1 ]; then
      packages+=("${windows_packages[@]}")
      src=1
    fi
    ;;
  *) echo "usage: setup-debian.sh [play|web|test|windows]" >&2; exit 2 ;;
esac

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

# A deb-src entry beside each Debian deb entry, where there is none, so
# `apt-get source` finds the source packages (AdPlug's for the browser,
# all the Windows build's libraries); apt's lists are read again once it
# is added.
need_update=0
src_list=/etc/apt/sources.list.d/qz-deb-src.sources
if { [ "$web" = 1 ] || [ "$src" = 1 ]; } && [ -e /etc/apt/sources.list.d/debian.sources ] &&
   ! grep -rqs '^[^#]*deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "setup: adding a deb-src entry for the source packages ($src_list)"
  sed -n '/^Types:.*deb/,/^$/p' /etc/apt/sources.list.d/debian.sources |
    sed 's/^Types:.*/Types: deb-src/' | $sudo tee "$src_list" >/dev/null
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  [ "$need_update" = 1 ] && $sudo apt-get update -qq
  exit 0
fi

if [ -n "$sudo" ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
