#!/usr/bin/env bash
# Installs the Debian packages the project needs: `play` what building and
# playing needs, `test` (the default) that and what the tests and the
# package need. Idempotent and non-interactive; uses sudo when not root.
set -euo pipefail

play_packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libpng-dev libcli11-dev libadplug-dev
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool sox imagemagick netpbm
  freedoom
  libfreetype-dev libharfbuzz-dev fonts-noto-cjk xfonts-terminus
  help2man desktop-file-utils
)

packages=("${play_packages[@]}")
case "${1:-test}" in
  play) ;;
  test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: setup-debian.sh [play|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
