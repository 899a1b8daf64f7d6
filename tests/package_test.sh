#!/usr/bin/env bash
# The Debian packages as a user gets them: made by cpack, checked by lintian
# (no errors), unpacked into a temporary root. There: the files, the man
# pages as the launcher's user reads them, the launcher's arguments (with
# and without QZ, --data on the command line or data= in the configuration
# file, the user's own files in any case), the installed intro played on
# the demo data and on the user's files; tolvane-dev's Depends against what
# its CMake package finds, and a program built on it.
# Usage: package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
source="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "$*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/tolvane_*.deb)
dev=$(ls "$work"/out/tolvane-dev_*.deb)

# lintian: no errors on either package (its warnings and notes are shown).
command -v lintian >/dev/null || fail "lintian is not installed (tools/setup-debian.sh test installs it)"
for package in "$deb" "$dev"; do
  status=0
  said=$(lintian --fail-on error --tag-display-limit 0 "$package" 2>&1) || status=$?
  tags=$(grep -v "root privileges" <<<"$said" | grep . || true)
  echo "lintian $(basename "$package"): ${tags:-no tags}"
  [ "$status" -eq 0 ] || fail "lintian finds errors in $(basename "$package")"
done

grep -q "libsdl2" <<<"$(dpkg-deb -f "$deb" Depends)" || fail "no dependency on SDL2 recorded"
dpkg -x "$deb" "$work/root"
dpkg -x "$dev" "$work/dev"
root="$work/root/usr"
for f in games/tolvane-intro games/tolvane-ending bin/qztool lib/games/tolvane/intro lib/games/tolvane/ending \
         share/man/man1/tolvane-intro.1.gz share/man/man1/tolvane-ending.1.gz share/man/man1/qztool.1.gz \
         share/applications/tolvane-intro.desktop share/icons/hicolor/128x128/apps/tolvane.png \
         share/tolvane/demo-data/QZ.FNT share/doc/tolvane/guide.md share/doc/tolvane/copyright \
         share/doc/tolvane/changelog.Debian.gz; do
  [ -e "$root/$f" ] || fail "the package lacks /usr/$f"
done
[ ! -e "$root/share/doc/tolvane/README.md" ] || fail "the package installs the developers' README"
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/share/doc/tolvane/changelog.Debian.gz" | head -1 | grep -qF "tolvane ($version)" ||
  fail "the changelog's last entry is not version $version"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root"/share/applications/*.desktop
fi

# The man pages: titled as the launcher, dated from the commit, with the
# sections a user looks for; qztool's page names every command it has.
month=$(LC_ALL=C date -u -d "@$(git -C "$source" log -1 --format=%ct 2>/dev/null || date +%s)" "+%B %Y")
for page in tolvane-intro tolvane-ending qztool; do
  text=$(zcat "$root/share/man/man1/$page.1.gz" | sed 's/\\-/-/g')
  grep -q "^\.TH ${page^^} \"1\" \"$month\"" <<<"$text" || fail "$page(1) is not titled ${page^^}(1) of $month"
  sections=("EXIT STATUS" "SEE ALSO")
  if [ "$page" = qztool ]; then sections+=(COMMANDS); else sections+=(KEYS FILES); fi
  for section in "${sections[@]}"; do
    grep -q "^\.SH \"\?$section\"\?$" <<<"$text" || fail "$page(1) has no $section section"
  done
  ! grep -q "^commit \|^intro (Tolvane)" <<<"$text" || fail "$page(1) holds the --version text"
done
qztool_page=$(zcat "$root/share/man/man1/qztool.1.gz" | sed 's/\\-/-/g')
groups=$("$root/bin/qztool" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF {print $1}')
for group in $groups; do
  for command in $("$root/bin/qztool" "$group" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF {print $1}'); do
    grep -qF "\\fB$group $command\\fR" <<<"$qztool_page" || fail "qztool(1) does not tell of qztool $group $command"
  done
done

# The launcher knows which options take no value (so the word after them is
# a launch argument): the same as the programs' --help says.
help_flags=$("$root/lib/games/tolvane/intro" --help |
  sed -nE 's/^ +(-h,)?(--[a-z-]+)( \[=?[A-Z]+\])?( {2,}.*)?$/\2/p' | sort | tr '\n' ' ')
launcher_flags=$(sed -n 's/^flags=" \(.*\) "$/\1/p' "$root/games/tolvane-intro" | tr ' ' '\n' | grep -v '^-h$' |
  sort | tr '\n' ' ')
[ "$help_flags" = "$launcher_flags" ] || fail "the launcher's options without a value ($launcher_flags) are not --help's ($help_flags)"

# The launcher's arguments, seen by a stand-in for the programs.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/tolvane"
cp -a "$work/root" "$work/standin"
printf '#!/bin/sh\necho "$@"\n' >"$work/standin/usr/lib/games/tolvane/intro"
launcher="$work/standin/usr/games/tolvane-intro"
demo="--data=$work/standin/usr/games/../share/tolvane/demo-data"
own="$XDG_DATA_HOME/tolvane"
conf="$XDG_CONFIG_HOME/tolvane/tolvane.conf"
printf 'data="%s"\n' "$work/mine" >"$work/data.conf"
printf 'volume=70\ndata=""\n' >"$work/empty-data.conf"
expect() {  # expect SETUP EXPECTED ARGS...
  local setup="$1" want="$2"
  shift 2
  rm -rf "$own" "$conf"
  case "$setup" in
    own-files) mkdir -p "$own" && cp "$root/share/tolvane/demo-data/QZ.FNT" "$own/Qz.Fnt" ;;
    conf-data) cp "$work/data.conf" "$conf" ;;
    conf-empty-data) cp "$work/empty-data.conf" "$conf" ;;
  esac
  local got
  got=$("$launcher" "$@")
  echo "  tolvane-intro $* ($setup): intro $got"
  [ "$got" = "$want" ] || fail "tolvane-intro $* ($setup) ran intro $got, not intro $want"
}
echo "the launcher:"
expect none "$demo QZ"
expect none "$demo QZ" QZ
expect none "$demo XX" XX
expect none "$demo --volume 70 QZ" --volume 70
expect none "$demo --fullscreen QZ" --fullscreen
expect none "$demo --volume=70 -- -x" --volume=70 -- -x
expect none "--data=/d QZ" --data=/d
expect none "--data /d QZ" --data /d
expect own-files "--data=$own QZ"
expect conf-data "QZ"
expect none "QZ --config $work/data.conf" QZ --config "$work/data.conf"
expect none "--config=$work/data.conf QZ" --config="$work/data.conf"
expect conf-empty-data "$demo QZ"
expect none "--volume=70 --write-config" --volume=70 --write-config
expect none "--write-config=$work/w.conf" --write-config="$work/w.conf"
expect none "--help" --help
rm -rf "$own" "$conf"

# The installed intro, played: on the demo data with and without QZ, and on
# the user's files named in lower case from data= in the configuration file.
[[ "$("$root/games/tolvane-intro" --version)" == "intro (Tolvane) "* ]] || fail "no version from the installed intro"
cd "$work"
"$root/games/tolvane-intro" --video=headless --time-limit=3 --hash-log=h.log --audio=wav:s.wav
[ "$(wc -l <h.log)" -eq 211 ] || fail "the installed intro did not play 3 s: $(wc -l <h.log) frames"
[ "$(awk '{print $3}' h.log | sort -u | wc -l)" -gt 1 ] || fail "the installed intro showed one picture only"
[ "$(stat -c %s s.wav)" -gt 100000 ] || fail "no sound from the installed intro"
# The recorder module is found beside the installed programs.
"$root/games/tolvane-intro" --video=headless --time-limit=1 --record=r.mkv --record-size=320x240
[ "$(stat -c %s r.mkv)" -gt 1000 ] || fail "no recording from the installed intro"
"$root/games/tolvane-intro" QZ --video=headless --time-limit=3 --hash-log=h-qz.log
cmp -s h.log h-qz.log || fail "tolvane-intro QZ did not play as tolvane-intro does"
mkdir "$work/mine"
for f in "$root"/share/tolvane/demo-data/*; do
  name=$(basename "$f")
  cp "$f" "$work/mine/${name,,}"
done
cp "$work/data.conf" "$conf"
"$root/games/tolvane-intro" --video=headless --time-limit=3 --hash-log=h-mine.log
cmp -s h.log h-mine.log || fail "the intro did not play the files data= names as the demo data"
rm "$conf"

# tolvane-dev: every package its CMake configuration finds is in its
# Depends, and a program built on qz::engine and qz::pc links and runs.
config="$work/dev/usr/lib/cmake/QzEngine/QzEngineConfig.cmake"
depends=" $(dpkg-deb -f "$dev" Depends | sed 's/([^)]*)//g; s/[ ,|]\+/ /g') "
owner() { dpkg -S "$1" | head -1 | cut -d: -f1; }
needed=()
for module in $(sed -n 's/^ *pkg_check_modules([A-Z0-9_]* REQUIRED IMPORTED_TARGET \(.*\))/\1/p' "$config"); do
  needed+=("$(owner "$(pkg-config --path "$module")")")
done
for name in $(sed -n 's/^ *find_dependency(\([A-Za-z0-9_]*\).*/\1/p' "$config"); do
  case "$name" in
    Threads) ;;
    PkgConfig) needed+=(pkg-config) ;;
    *)
      file=$(find /usr/lib /usr/share -path '*/cmake/*' \( -iname "${name}Config.cmake" -o -iname "${name}-config.cmake" \) \
               -not -path '*emscripten*' -print -quit)
      [ -n "$file" ] || fail "cannot tell which package gives $name, which QzEngineConfig.cmake finds"
      needed+=("$(owner "$file")")
      ;;
  esac
done
for package in "${needed[@]}"; do
  [[ "$depends" == *" $package "* ]] || fail "tolvane-dev needs $package but does not depend on it ($depends)"
done
mkdir "$work/consumer"
cat >"$work/consumer/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(consumer CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(QzEngine REQUIRED)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE qz::engine qz::pc)
EOF
cat >"$work/consumer/main.cpp" <<'EOF'
#include <cstdio>
#include <memory>

#include "engine/sound/music.h"
#include "pc/machine.h"
#include "pc/sound/mixer.h"

int main() {
  vpc::Machine machine(vpc::ClockMode::virtual_time);
  vpc::Machine::set_current(&machine);
  machine.set_opl_card(true);
  machine.install_sound(std::make_unique<vpc::SoundMixer>(vpc::OplKind::nuked, 48000));
  std::printf("FM chip: %s\n", music_init() ? "found" : "none");
  music_off();
  vpc::Machine::set_current(nullptr);
}
EOF
sanitize=()  # a sanitized build's libraries need the sanitizers' runtimes
if grep -q '^QZ_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt"; then
  sanitize=(-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined)
fi
(cmake -S "$work/consumer" -B "$work/consumer/build" -DCMAKE_PREFIX_PATH="$work/dev/usr" "${sanitize[@]}" &&
 cmake --build "$work/consumer/build") >"$work/consumer.log" 2>&1 || { cat "$work/consumer.log"; fail "no program builds on tolvane-dev"; }
[ "$("$work/consumer/build/consumer")" = "FM chip: found" ] || fail "the program built on tolvane-dev found no FM chip"

echo "the packages pass lintian, install, start as the suite's launcher did and play their demo data"
