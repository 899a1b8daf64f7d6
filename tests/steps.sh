# The steps the tests that drive programs, windows and Wine take, sourced
# by their scripts (and run one at a time by step.sh). What a test checks
# of a run's files is CTest's or GoogleTest's business; these start
# things, wait for them and say in one line what went wrong.
tests_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# fail MESSAGE...: said, and the script ends with status 1.
fail() {
  echo "$*"
  exit 1
}

# need PROGRAM...: status 77 (CTest's "skipped", SKIP_RETURN_CODE) and which
# one is missing, when one is.
need() {
  local p
  for p; do
    command -v "$p" >/dev/null || { echo "$p missing: skipped"; return 77; }
  done
}

# at_exit COMMAND: run when the script ends, after those given before.
at_exit_commands=()
at_exit() {
  at_exit_commands+=("$1")
  trap 'for c in "${at_exit_commands[@]}"; do eval "$c" || true; done' EXIT
}

# make_work_dir: $work, a folder of the script's own, gone when it ends.
make_work_dir() {
  work="$(mktemp -d)"
  at_exit 'rm -rf "$work"'
}

# wav_is_whole FILE: its header gives the length of the sound it holds
# (what a run that ends badly leaves unwritten).
wav_is_whole() {
  local size header
  size=$(stat -c %s "$1")
  header=$(od -An -tu4 -j40 -N4 "$1" | tr -d ' ')
  [ "$header" -gt 0 ] && [ "$header" -eq $((size - 44)) ] || fail "WAV header $header for $((size - 44)) bytes"
}

# ended_in_text_mode HASH_LOG: the last frame is the blank text screen a
# mode set leaves (80 x 25 cells of a blank in attribute 7), which ending's
# shutdown shows. Hashed as frames are: FNV-1a over 64-bit little-endian
# words, folded by h ^ h >> 29 (bash's integers wrap as those do).
ended_in_text_mode() {
  local h=$((0xcbf29ce484222325)) cells=$((0x0720072007200720)) i blank
  for ((i = 0; i < 80 * 25 * 2 / 8; i++)); do h=$(((h ^ cells) * 0x100000001b3)); done
  blank=$(printf '%016x' $((h ^ ((h >> 29) & 0x7FFFFFFFF))))
  tail -1 "$1" | grep -q "$blank$" || fail "the shutdown did not run: $(tail -1 "$1")"
}

# closing_picture ENDING [RUNNER...]: headless/frame-001752.png, ending's
# closing picture standing faded in (ESC in the crawl; at 25 s), from a
# headless run in the current folder on the data there.
closing_picture() {
  local ending="$1"
  shift
  "$@" "$ending" --video=headless --time-limit=26 --keys='3 tap esc' --frames=headless --frame-every=1752 QZ >/dev/null
  [ -f headless/frame-001752.png ] || fail "no headless frame"
}

# start_xvfb: a private Xvfb ($xvfb its process, $DISPLAY its display),
# stopped when the script ends, on a display number drawn at random from a
# wide range, so parallel runs neither race for one number (as `xvfb-run
# -a` does: the loser ran on no display, or on the winner's until it went
# away) nor take a number that a server still shutting down is about to
# clean up after (the low numbers `-displayfd` alone reuses at once). The
# server says when it takes connections (-displayfd). Status 77 (skipped)
# without Xvfb. $XVFB_SCREEN is its screen (1024x768x24).
start_xvfb() {
  need Xvfb || return
  local dir n
  dir="$(mktemp -d)"
  xvfb=
  xvfb_dir="$dir"
  at_exit '[ -z "$xvfb" ] || { kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; }; rm -rf "$xvfb_dir"'
  for _ in $(seq 20); do
    n=$((1000 + RANDOM % 30000))
    [ -e "/tmp/.X$n-lock" ] && continue
    : >"$dir/display"
    Xvfb ":$n" -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$dir/display" 2>"$dir/err" &
    xvfb=$!
    for _ in $(seq 300); do
      [ -s "$dir/display" ] && break
      kill -0 $xvfb 2>/dev/null || break
      sleep 0.1
    done
    [ -s "$dir/display" ] && break
    kill $xvfb 2>/dev/null || true
    wait $xvfb 2>/dev/null || true
    xvfb=
  done
  [ -n "$xvfb" ] || fail "Xvfb did not start: $(cat "$dir/err")"
  export DISPLAY=":$n"
}

# find_window PATTERN PID ERRFILE: the first window whose name matches,
# waited for up to 30 s, focused; with none, the program is stopped and
# its error output said.
find_window() {
  local win=""
  for _ in $(seq 150); do
    win=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.2
  done
  if [ -z "$win" ]; then
    kill "$2" 2>/dev/null
    echo "no window: $(cat "$3")" >&2
    return 1
  fi
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  echo "$win"
}

# shot_until KEY WIN FRAME: presses the screenshot key KEY until the shot
# qz-shot-0001.png is FRAME exactly (a loaded machine takes longer to get
# there), for up to 15 s; fails if it never is.
shot_until() {
  for _ in $(seq 30); do
    rm -f qz-shot-*.png
    xdotool key --window "$2" "$1"
    sleep 0.5
    if [ -f qz-shot-0001.png ] && [ "$(compare -metric AE qz-shot-0001.png "$3" null: 2>&1)" = "0" ]; then
      return 0
    fi
  done
  return 1
}

# The Windows build's programs under Wine (the prefix and the rest of
# Wine's environment are the CTest tests' ENVIRONMENT).

# windows_unpack ZIP DIR STAND_IN: the zip unpacked afresh into DIR, with
# the folders the checks run in beside it: native/ and windows/ for the
# runs' outputs; copies of the demo data under names in Korean and with
# an accent, and an empty folder; the programs without FFmpeg's DLLs; a
# data folder for each way intro may hand over to the demo (STAND_IN, a
# Windows program that notes its arguments, as QZ.DEM, beside a DOS
# program as QZ.DEM.exe, a batch file, none, a DOS program whose command
# --chain gives); a batch file beside the programs and intro without its
# manifest.
windows_unpack() {
  local zip="$1" dir="$2" stand_in="$3"
  local app="$dir/tolvane-win64" kind
  rm -rf "$dir" && mkdir -p "$dir/native" "$dir/windows" && unzip -q "$zip" -d "$dir" || return
  [ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
  for kind in "데이터 ü" "a folder ü" handover-QZ.DEM handover-QZ.DEM.exe handover-QZ.DEM.bat handover-bad \
      handover-dos; do
    cp -r "$app/demo-data" "$dir/$kind"
  done
  mkdir "$dir/no data"
  cp -r "$app" "$dir/no-ffmpeg" && rm "$dir/no-ffmpeg"/avcodec-*.dll
  cp "$stand_in" "$dir/handover-QZ.DEM/QZ.DEM"
  cp "$stand_in" "$dir/handover-QZ.DEM.exe/QZ.DEM.exe"
  cp "$stand_in" "$dir/handover-dos/stand in.exe"
  for kind in QZ.DEM.exe QZ.DEM.bat bad; do echo "a DOS program" >"$dir/handover-$kind/QZ.DEM"; done
  printf '@echo off\r\necho %%*> started.txt\r\nexit /b 5\r\n' >"$dir/handover-QZ.DEM.bat/QZ.DEM.bat"
  head -c 64 /dev/zero | sed 's/^/MZ/' | head -c 64 >"$dir/handover-dos/QZ.DEM"
  printf '@echo off\r\necho before\r\n"%%~dp0intro.exe" --volume=loud QZ\r\necho status %%errorlevel%%\r\n' \
    >"$app/order.bat"
  x86_64-w64-mingw32-objcopy --remove-section .rsrc "$app/intro.exe" "$app/no-manifest.exe"
}

# windows_real_clock APP: 5 s of machine time on the real clock take 4.5
# to 7 s, less what Wine takes to start a program (a run that ends at
# once). A host that stalls is not caught up with (the clock starts again
# from the stall), so on a busy machine a run can take longer: up to
# three tries.
windows_real_clock() {
  local app="$1" startup took tries=""
  elapsed_ms() {
    local start
    start=$(date +%s%N)
    wine "$app/ending.exe" --video=headless --clock=real --time-limit="$1" --data="$app/demo-data" QZ >/dev/null
    echo $((($(date +%s%N) - start) / 1000000))
  }
  elapsed_ms 0.001 >/dev/null  # Wine's services up
  for _ in 1 2 3; do
    startup=$(elapsed_ms 0.001)
    took=$(($(elapsed_ms 5) - startup))
    tries+="${tries:+, }$took"
    if [ "$took" -ge 4500 ] && [ "$took" -le 7000 ]; then
      echo "a 5 s run on the real clock took $took ms (besides Wine's $startup ms to start)"
      return 0
    fi
  done
  fail "a 5 s run on the real clock took $tries ms in three tries, besides Wine's start (4500 to 7000 wanted)"
}

# windows_window APP: the window under Wine on an Xvfb takes keys from the
# X server and F12 (window_keys.sh with wine as its runner). Wine's desktop
# process, started without a display, starts again with Xvfb's, and is
# ended after, since it holds the display that is gone.
windows_window() {
  need Xvfb xdotool || return
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  local status=0
  "$tests_dir/window_keys.sh" "$1/ending.exe" "$1/demo-data" wine || status=$?
  wineserver -k 2>/dev/null
  return $status
}

# with_crlf FILE OUT: FILE's lines ended with CR LF, as Notepad may save it.
with_crlf() {
  sed 's/$/\r/' "$1" >"$2"
}

# windows_no_build_paths APP PATH...: no shipped exe or DLL names one of
# the PATHs (the build machine's).
windows_no_build_paths() {
  local app="$1" found
  shift
  found="$(strings -a "$app"/*.exe "$app"/*.dll | grep -F "${@/#/-e}" | sort -u | head -3)"
  [ -z "$found" ] || fail "a shipped file names a path of the build machine: $found"
}

# windows_source_archive SOURCE_ZIP APP SOURCE_DIR: the corresponding
# source holds the project's tree at this commit and, for every part built
# or linked in, the Debian source package whole (each file its .dsc names,
# with its checksum), and the zip's SOURCES.txt names each.
windows_source_archive() {
  local zip="$1" app="$2" src commit missing="" p dsc
  make_work_dir
  unzip -q "$zip" -d "$work" || fail "cannot unpack $zip"
  src="$work/tolvane-win64-source"
  commit="$(git -C "$3" rev-parse HEAD)"
  [ "$(zcat "$src/tolvane-${commit:0:12}.tar.gz" 2>/dev/null | git get-tar-commit-id)" = "$commit" ] ||
    missing="the tree at $commit"
  for p in libsdl2 libpng1.6 libbinio adplug x264 libvpx opus ffmpeg cli11 gcc-12 gcc-mingw-w64 mingw-w64 \
      libz-mingw-w64; do
    dsc="$(ls "$src/debian/$p/"*.dsc 2>/dev/null)"
    if [ -z "$dsc" ] || ! (cd "$src/debian/$p" && sed -n '/^Files:/,/^[^ ]/s/^ \([0-9a-f]\{32\}\) [0-9]* \(.*\)$/\1  \2/p' \
         "$dsc" | md5sum --quiet -c >/dev/null 2>&1) || ! grep -q "^  $p " "$app/SOURCES.txt"; then
      missing+=" $p"
    fi
  done
  [ -z "$missing" ] || fail "the source archive lacks, or has broken:$missing"
  echo "the source archive holds the tree and 13 source packages whole ($(du -h "$zip" | cut -f1))"
}

# The Debian packages.

# package_unpack BUILD DIR: the packages cpack makes of BUILD, afresh in
# DIR: tolvane.deb and tolvane-dev.deb, unpacked in root/ and dev/;
# standin/, the runtime with a stand-in for intro that says its
# arguments; mine/, the demo data named in lower case, and data.conf, a
# configuration file naming it; a home for each state the launcher may
# find (home-none; home-own-files, the user's own files; home-conf-data,
# data= naming mine/; home-conf-empty-data, data= empty); play/ for the
# installed programs' outputs.
package_unpack() {
  local build="$1" dir="$2" f name
  rm -rf "$dir" && mkdir -p "$dir/play" || return
  (cd "$build" && cpack -G DEB -B "$dir/out" >"$dir/cpack.log" 2>&1) || fail "cpack: $(tail -5 "$dir/cpack.log")"
  cp "$dir"/out/tolvane_*.deb "$dir/tolvane.deb" && cp "$dir"/out/tolvane-dev_*.deb "$dir/tolvane-dev.deb" &&
    dpkg -x "$dir/tolvane.deb" "$dir/root" && dpkg -x "$dir/tolvane-dev.deb" "$dir/dev" || return
  cp -a "$dir/root" "$dir/standin"
  printf '#!/bin/sh\necho "$@"\n' >"$dir/standin/usr/lib/games/tolvane/intro"
  mkdir "$dir/mine"
  for f in "$dir"/root/usr/share/tolvane/demo-data/*; do
    name=$(basename "$f")
    cp "$f" "$dir/mine/${name,,}"
  done
  printf 'data="%s"\n' "$dir/mine" >"$dir/data.conf"
  for name in none own-files conf-data conf-empty-data; do mkdir -p "$dir/home-$name/.config/tolvane"; done
  mkdir -p "$dir/home-own-files/.local/share/tolvane"
  cp "$dir/root/usr/share/tolvane/demo-data/QZ.FNT" "$dir/home-own-files/.local/share/tolvane/Qz.Fnt"
  cp "$dir/data.conf" "$dir/home-conf-data/.config/tolvane/tolvane.conf"
  printf 'volume=70\ndata=""\n' >"$dir/home-conf-empty-data/.config/tolvane/tolvane.conf"
}

# subcommands PROGRAM [GROUP]: the subcommands PROGRAM's --help (or its
# GROUP's) lists, one a line.
subcommands() {
  "$@" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF {print $1}'
}

# qztool_page_names_every_command ROOT: qztool(1) tells of each command
# of each group qztool's --help lists.
qztool_page_names_every_command() {
  local qztool="$1/usr/bin/qztool" page group command
  page=$(zcat "$1/usr/share/man/man1/qztool.1.gz" | sed 's/\\-/-/g')
  for group in $(subcommands "$qztool"); do
    for command in $(subcommands "$qztool" "$group"); do
      grep -qF "\\fB$group $command\\fR" <<<"$page" || fail "qztool(1) does not tell of qztool $group $command"
    done
  done
}

# launcher_knows_the_flags ROOT: the options the launcher takes for ones
# without a value (so the word after them is a launch argument) are those
# the program's --help shows without one.
launcher_knows_the_flags() {
  local help launcher
  help=$("$1/usr/lib/games/tolvane/intro" --help |
    sed -nE 's/^ +(-h,)?(--[a-z-]+)( \[=?[A-Z]+\])?( {2,}.*)?$/\2/p' | sort | tr '\n' ' ')
  launcher=$(sed -n 's/^flags=" \(.*\) "$/\1/p' "$1/usr/games/tolvane-intro" | tr ' ' '\n' | grep -v '^-h$' |
    sort | tr '\n' ' ')
  [ "$help" = "$launcher" ] || fail "the launcher's options without a value ($launcher) are not --help's ($help)"
}

# dev_depends_on_what_it_finds DIR: every package the installed
# QzEngineConfig.cmake finds (pkg-config modules, CMake packages) is in
# tolvane-dev's Depends.
dev_depends_on_what_it_finds() {
  local config="$1/dev/usr/lib/cmake/QzEngine/QzEngineConfig.cmake" depends needed=() module name file package
  depends=" $(dpkg-deb -f "$1/tolvane-dev.deb" Depends | sed 's/([^)]*)//g; s/[ ,|]\+/ /g') "
  owner() { dpkg -S "$1" | head -1 | cut -d: -f1; }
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
  echo "tolvane-dev depends on${depends% }"
}

# output_run NAME COMMAND...: COMMAND in the folder NAME, made afresh, its
# standard output in NAME.stdout there.
output_run() {
  rm -rf "$1" && mkdir "$1" && cd "$1" && "${@:2}" >"$1.stdout"
}
