#!/usr/bin/env bash
# The Windows build under Wine, from its zip, against the native build:
#   tests/windows/run.sh [BUILD_WIN [BUILD [CHECK...]]]
# (default build-win/ and build/, every check). The Windows build's CTest
# runs each check as a test of its own (tests/windows/CMakeLists.txt);
# the zip is tools/windows-pack.sh's, the native build gives the
# reference outputs. Every check prints one line per case; the exit status
# is 1 when any failed, 77 when the one check asked for cannot run here.
# Wine runs in a prefix of the build's own (BUILD_WIN/wine), so no user's
# configuration file reaches the programs.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build_win="$(cd "${1:-$here/build-win}" && pwd)"
build="$(cd "${2:-$here/build}" && pwd)"
shift 2 2>/dev/null || shift $#
zip="$build_win/tolvane-win64.zip"
[ -f "$zip" ] || { echo "windows test: no $zip (./windows.sh makes it)"; exit 1; }
command -v wine >/dev/null || { echo "windows test: no wine (tools/setup-debian.sh windows)"; exit 1; }

export WINEPREFIX="$build_win/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unzip -q "$zip" -d "$work"
app="$work/tolvane-win64"
data="$app/demo-data"
[ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1
winpath() { winepath -w "$1" 2>/dev/null; }

cd "$work"
failed=0
skipped=0
pass() { echo "PASS $1"; }
fail() { echo "FAIL $1${2:+: $2}"; failed=1; }
same() {  # NAME FILE_A FILE_B
  if [ -s "$2" ] && cmp -s "$2" "$3"; then pass "$1"; else fail "$1" "$(cmp "$2" "$3" 2>&1 | head -1)"; fi
}
keys='100 tap esc; 103 tap esc'  # the ending: the crawl, then the closing picture, ended
# The headless hash logs of both programs: the native ones byte for byte
# (no CR LF: the outputs are binary).
check_hash_logs() {
  "$build/intro" --video=headless --data="$build/demo-data" --hash-log=native-intro.log QZ >/dev/null 2>&1
  wine "$app/intro.exe" --video=headless --data="$data" --hash-log=win-intro.log QZ >/dev/null
  same "intro's hash log equals the native one ($(wc -l <win-intro.log) frames)" native-intro.log win-intro.log
  "$build/ending" --video=headless --data="$build/demo-data" --keys="$keys" --hash-log=native-ending.log QZ >/dev/null 2>&1
  wine "$app/ending.exe" --video=headless --data="$data" --keys="$keys" --hash-log=win-ending.log QZ >/dev/null
  same "ending's hash log equals the native one ($(wc -l <win-ending.log) frames)" native-ending.log win-ending.log
  if grep -q $'\r' win-intro.log win-ending.log; then fail "the hash logs hold no CR"; else pass "the hash logs hold no CR"; fi
}

# Captions, in the programs' Korean and in English: the native files.
check_captions() {
  for lang in "" en; do
    "$build/ending" --video=headless --data="$build/demo-data" --keys="$keys" --captions=native$lang.vtt ${lang:+--caption-language=$lang} QZ >/dev/null 2>&1
    wine "$app/ending.exe" --video=headless --data="$data" --keys="$keys" --captions=win$lang.vtt ${lang:+--caption-language=$lang} QZ >/dev/null
    same "ending's captions${lang:+ in $lang} equal the native ones" native$lang.vtt win$lang.vtt
  done
}

# PNG frames: the same files byte for byte.
check_frames() {
  "$build/ending" --video=headless --data="$build/demo-data" --keys="$keys" --frames=native-frames --frame-every=500 QZ >/dev/null 2>&1
  wine "$app/ending.exe" --video=headless --data="$data" --keys="$keys" --frames=win-frames --frame-every=500 QZ >/dev/null
  if [ -n "$(ls native-frames 2>/dev/null)" ] && diff -r native-frames win-frames >/dev/null; then
    pass "ending's PNG frames equal the native ones ($(ls win-frames | wc -l) files)"
  else
    fail "ending's PNG frames equal the native ones" "$(diff -rq native-frames win-frames 2>&1 | head -2 | tr '\n' ' ')"
  fi
}

# Paths are UTF-8: a data folder and outputs with Korean and accented names.
check_utf8_paths() {
  u="$work/데이터 ü"
  cp -r "$data" "$u"
  wine "$app/intro.exe" --video=headless --data="$u" --time-limit=3 --hash-log="$u/로그.log" --frames="$u/프레임" QZ >/dev/null
  [ -s "$u/로그.log" ] && [ -n "$(ls "$u/프레임" 2>/dev/null)" ] && pass "UTF-8 paths: a data folder, a hash log and frames named in Korean" ||
    fail "UTF-8 paths: a data folder, a hash log and frames named in Korean" "$(ls "$u" | tr '\n' ' ')"
}

# The sound: Nuked OPL at the chip's own rate (no resampling) is the
# native WAV byte for byte; at 48000 Hz the resampler may differ in the
# last bit, which is counted, not failed.
check_sound() {
  "$build/intro" --video=headless --data="$build/demo-data" --time-limit=30 --audio=wav:native.wav --audio-rate=49716 QZ >/dev/null 2>&1
  wine "$app/intro.exe" --video=headless --data="$data" --time-limit=30 --audio=wav:win.wav --audio-rate=49716 QZ >/dev/null
  same "intro's WAV (Nuked OPL, 49716 Hz, 30 s) equals the native one" native.wav win.wav
  # MAME's and Woody's emulators too; Ken Silverman's differs (AdPlug's copy
  # reads a float's bits through a long, 4 bytes on Windows): counted.
  for opl in mame woody ken; do
    "$build/intro" --video=headless --data="$build/demo-data" --time-limit=10 --opl=$opl --audio=wav:native-$opl.wav --audio-rate=49716 QZ >/dev/null 2>&1
    wine "$app/intro.exe" --video=headless --data="$data" --time-limit=10 --opl=$opl --audio=wav:win-$opl.wav --audio-rate=49716 QZ >/dev/null
    if [ $opl = ken ]; then
      echo "NOTE --opl=ken: $(cmp -l native-$opl.wav win-$opl.wav 2>/dev/null | wc -l) of $(stat -c %s win-$opl.wav) bytes differ from the native WAV"
    else
      same "intro's WAV (--opl=$opl, 10 s) equals the native one" native-$opl.wav win-$opl.wav
    fi
  done
  "$build/intro" --video=headless --data="$build/demo-data" --time-limit=30 --audio=wav:native48.wav QZ >/dev/null 2>&1
  wine "$app/intro.exe" --video=headless --data="$data" --time-limit=30 --audio=wav:win48.wav QZ >/dev/null
  same "intro's WAV at 48000 Hz (resampled) equals the native one" native48.wav win48.wav
}

# The real clock keeps wall time: 5 s of machine time take 4.5 to 7 s,
# less what Wine takes to start a program (a run that ends at once). A host
# that stalls is not caught up with (the clock starts again from the stall),
# so on a busy machine a run can take longer: up to three tries.
check_real_clock() {
  elapsed_ms() {
    local start=$(date +%s%N)
    wine "$app/ending.exe" --video=headless --clock=real --time-limit="$1" --data="$data" QZ >/dev/null
    echo $((($(date +%s%N) - start) / 1000000))
  }
  elapsed_ms 0.001 >/dev/null  # Wine's services up
  tries=""
  for try in 1 2 3; do
    startup=$(elapsed_ms 0.001)
    took=$(($(elapsed_ms 5) - startup))
    tries="$tries${tries:+, }$took"
    [ "$took" -ge 4500 ] && [ "$took" -le 7000 ] && break
  done
  if [ "$took" -ge 4500 ] && [ "$took" -le 7000 ]; then pass "a 5 s run on the real clock took $took ms (besides Wine's $startup ms to start)"
  else fail "a 5 s run on the real clock took $tries ms in three tries, besides Wine's start (4500 to 7000 wanted)"; fi
}

# A recording plays, with the captions as subtitle streams: its pictures
# and its subtitle packets are the native recording's.
check_recordings() {
  for ext in mkv mp4 webm; do
    "$build/intro" --video=headless --data="$build/demo-data" --time-limit=12 --record-size=320x200 --captions=native-$ext.vtt --record=native.$ext QZ >/dev/null 2>&1
    wine "$app/intro.exe" --video=headless --data="$data" --time-limit=12 --record-size=320x200 --captions=win-$ext.vtt --record=win.$ext QZ >/dev/null
    # Every packet decodes without a complaint.
    if [ -s win.$ext ] && streams="$(ffprobe -v error -count_frames -show_entries stream=codec_name,nb_read_frames \
         -of csv=p=0 win.$ext 2>ffmpeg.err)" && [ ! -s ffmpeg.err ] && [ "$(echo "$streams" | wc -l)" -ge 3 ]; then
      duration="$(ffprobe -v error -show_entries format=duration -of csv=p=0 win.$ext)"
      pass "--record=run.$ext makes a playable file ($(stat -c %s win.$ext) bytes, $duration s, $(echo $streams) frames)"
    else
      fail "--record=run.$ext makes a playable file with subtitles" "$(head -c 300 ffmpeg.err 2>/dev/null) $(echo $streams)"
    fi
    ffmpeg -v error -i native.$ext -map 0:s -c copy -f framemd5 native-$ext-subs.md5 2>/dev/null
    ffmpeg -v error -i win.$ext -map 0:s -c copy -f framemd5 win-$ext-subs.md5 2>/dev/null
    same "the .$ext recording's subtitle streams equal the native ones ($(grep -vc '^#' win-$ext-subs.md5 2>/dev/null) packets)" \
      native-$ext-subs.md5 win-$ext-subs.md5
  done
  ffmpeg -v error -i native.mkv -map 0:v -f framemd5 native.md5 && ffmpeg -v error -i win.mkv -map 0:v -f framemd5 win.md5
  same "the .mkv recording's pictures equal the native one's ($(grep -vc '^#' win.md5) frames)" native.md5 win.md5
}

# The recorder is a module loaded when asked for: without FFmpeg's DLLs a
# run plays on, and a recording is one line and status 1, as on Linux.
check_no_recorder() {
  bare="$work/no-ffmpeg"
  cp -r "$app" "$bare"
  rm "$bare"/avcodec-*.dll
  wine "$bare/intro.exe" --video=headless --data="$data" --time-limit=2 --hash-log=bare.log QZ >/dev/null 2>bare.err
  status=$?
  [ $status -eq 0 ] && [ -s bare.log ] && pass "without FFmpeg's DLLs a run that records nothing plays" ||
    fail "without FFmpeg's DLLs a run that records nothing plays" "status $status: $(cat bare.err)"
  wine "$bare/intro.exe" --video=headless --data="$data" --time-limit=2 --record=bare.mkv QZ >/dev/null 2>bare.err
  status=$?
  [ $status -eq 1 ] && [ "$(wc -l <bare.err)" -eq 1 ] && pass "without them --record is one line and status 1: $(cat bare.err)" ||
    fail "without them --record is one line and status 1" "status $status: $(cat bare.err)"
}

# The configuration file: written to %APPDATA%\tolvane\tolvane.conf,
# read back, written again the same.
check_config() {
  # No configuration file but the tests' own.
  appdata="$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')"
  conf="$(winepath -u "$appdata\\tolvane\\tolvane.conf" 2>/dev/null)"
  rm -f "$conf"
  wine "$app/intro.exe" --opl=mame --volume=70 --scaling=integer --write-config >/dev/null
  if [ -f "$conf" ] && grep -qx 'opl=mame' "$conf" && grep -qx 'volume=70' "$conf" && ! grep -q $'\r' "$conf"; then
    pass "--write-config writes %APPDATA%\\tolvane\\tolvane.conf"
  else
    fail "--write-config writes %APPDATA%\\tolvane\\tolvane.conf" "$(ls "$(dirname "$conf")" 2>&1 | head -3)"
  fi
  wine "$app/intro.exe" --write-config="$(winpath "$work/again.conf")" >/dev/null
  same "the configuration file read back writes the same file" "$conf" again.conf
  sed 's/$/\r/' "$conf" >notepad.conf   # as Notepad may save it
  wine "$app/intro.exe" --config="$(winpath "$work/notepad.conf")" --write-config="$(winpath "$work/from-notepad.conf")" >/dev/null
  same "a configuration file with CR LF reads the same" "$conf" from-notepad.conf
  rm -f "$conf"
  wine "$app/intro.exe" --volume=loud QZ >/dev/null 2>bad.err
  status=$?
  [ $status -eq 2 ] && [ "$(wc -l <bad.err)" -eq 1 ] && pass "a bad option is one line and status 2" ||
    fail "a bad option is one line and status 2" "status $status: $(cat bad.err)"
}

# The hand-over: intro, at its end, starts the demo QZ.DEM (a stand-in:
# a Windows program by that name, or a QZ.DEM.exe or QZ.DEM.bat beside
# it), waits for it and ends with its exit status.
check_hand_over() {
  x86_64-w64-mingw32-gcc-posix -O2 -o "$work/stand_in.exe" "$here/tests/windows/stand_in.c"
  for kind in QZ.DEM QZ.DEM.exe QZ.DEM.bat; do
    d="$work/handover-$kind"
    cp -r "$data" "$d"
    want=7
    case $kind in
      QZ.DEM) cp "$work/stand_in.exe" "$d/QZ.DEM" ;;
      QZ.DEM.exe) echo "a DOS program" >"$d/QZ.DEM"; cp "$work/stand_in.exe" "$d/QZ.DEM.exe" ;;
      QZ.DEM.bat) echo "a DOS program" >"$d/QZ.DEM"; want=5
        printf '@echo off\r\necho %%*> started.txt\r\nexit /b 5\r\n' >"$d/QZ.DEM.bat" ;;
    esac
    (cd "$d" && wine "$app/intro.exe" --video=headless QZ >/dev/null 2>"$work/handover.err")
    status=$?
    if [ $status -eq $want ] && grep -q "QZ" "$d/started.txt" 2>/dev/null; then
      pass "intro hands over to $kind, passes QZ on and ends with its status $want"
    else
      fail "intro hands over to $kind" "status $status, started: $(cat "$d/started.txt" 2>/dev/null) $(cat "$work/handover.err")"
    fi
  done
  # A program that cannot be started is one line and status 1.
  d="$work/handover-bad"
  cp -r "$data" "$d"
  echo "a DOS program" >"$d/QZ.DEM"
  (cd "$d" && wine "$app/intro.exe" --video=headless QZ >/dev/null 2>"$work/handover.err")
  status=$?
  [ $status -eq 1 ] && grep -q "cannot start" "$work/handover.err" && pass "a demo that is no Windows program: one line, status 1" ||
    fail "a demo that is no Windows program: one line, status 1" "status $status: $(cat "$work/handover.err")"

  # The original's QZ.DEM is a DOS program: said in one line (status 1), or
  # started through --chain, split into words without a shell.
  d="$work/handover-dos"
  cp -r "$data" "$d"
  head -c 64 /dev/zero | sed 's/^/MZ/' | head -c 64 >"$d/QZ.DEM"
  cp "$work/stand_in.exe" "$d/stand in.exe"
  (cd "$d" && wine "$app/intro.exe" --video=headless QZ >/dev/null 2>"$work/handover.err")
  status=$?
  [ $status -eq 1 ] && grep -q "QZ.DEM is a DOS program" "$work/handover.err" && [ "$(wc -l <"$work/handover.err")" -eq 1 ] &&
    pass "a DOS program as QZ.DEM: one line, status 1" ||
    fail "a DOS program as QZ.DEM: one line, status 1" "status $status: $(cat "$work/handover.err")"
  (cd "$d" && wine "$app/intro.exe" --video=headless "--chain='stand in.exe' {program} {args}" QZ >/dev/null 2>"$work/handover.err")
  status=$?
  [ $status -eq 7 ] && grep -qi "QZ.DEM" "$d/started.txt" && grep -qx "QZ" "$d/started.txt" &&
    pass "--chain starts the command with the program's path and QZ, status 7" ||
    fail "--chain starts the command" "status $status: $(cat "$d/started.txt" 2>/dev/null) $(cat "$work/handover.err")"
}

# qztool checks the demo kit as natively.
check_qztool() {
  wine "$app/qztool.exe" kit check "$(winpath "$data")" >kit-win.txt
  "$build/qztool" kit check "$build/demo-data" >kit-native.txt
  sed -i "s|$(winpath "$data" | sed 's/[\\&|]/\\&/g')|DATA|g; s|$build/demo-data|DATA|g" kit-win.txt kit-native.txt
  same "qztool kit check says what it says natively" kit-native.txt kit-win.txt
}

# Console programs (the PE header's subsystem 3): a prompt waits for
# them, shows their messages in order with its own and takes their exit
# status as %errorlevel%.
check_console() {
  for exe in intro ending qztool; do
    subsystem="$(x86_64-w64-mingw32-objdump -p "$app/$exe.exe" | awk '/^Subsystem/ {print $2 + 0}')"
    [ "$subsystem" = 3 ] && pass "$exe.exe is a console program" || fail "$exe.exe is a console program" "subsystem $subsystem"
  done
  printf '@echo off\r\necho before\r\n"%%~dp0intro.exe" --volume=loud QZ\r\necho status %%errorlevel%%\r\n' >"$app/order.bat"
  out="$(cd "$app" && wine cmd /c order.bat 2>&1 | tr -d '\r')"
  if [ "$(echo "$out" | sed -n 1p)" = before ] && echo "$out" | sed -n 2p | grep -q '^intro: --volume:' &&
     [ "$(echo "$out" | sed -n 3p)" = "status 2" ] && [ "$(echo "$out" | wc -l)" -eq 3 ]; then
    pass "at a prompt the message comes in order and %errorlevel% is the status (2)"
  else
    fail "at a prompt the message comes in order and %errorlevel% is the status" "$(echo "$out" | tr '\n' '|')"
  fi
  rm "$app/order.bat"
  # A message names a path with one kind of separator (no display here, so
  # the window falls back to headless and says where the frames go).
  out="$(cd "$work" && wine "$app/ending.exe" --data="$data" --frames=shots --time-limit=1 QZ 2>&1 >/dev/null | tr -d '\r')"
  if echo "$out" | grep -q 'frames go to .*\\shots\\,' && ! echo "$out" | grep -q '/'; then
    pass "messages show paths with backslashes only: $(echo "$out" | head -1)"
  else
    fail "messages show paths with backslashes only" "$out"
  fi
  # A Windows older than 1903 keeps its own code page, as a program without
  # the manifest's UTF-8 one does: said in one line, status 1.
  x86_64-w64-mingw32-objcopy --remove-section .rsrc "$app/intro.exe" "$app/no-manifest.exe"
  wine "$app/no-manifest.exe" --video=headless --data="$data" QZ >/dev/null 2>old.err
  status=$?
  [ $status -eq 1 ] && [ "$(wc -l <old.err)" -eq 1 ] && grep -q "needs Windows 10 version 1903 or later" old.err &&
    pass "without the UTF-8 code page: one line, status 1: $(tr -d '\r' <old.err)" ||
    fail "without the UTF-8 code page: one line, status 1" "status $status: $(cat old.err)"
  rm "$app/no-manifest.exe"
}

# The launchers. Started from Explorer (cmd /c with the file; Wine's cmd
# has no %cmdcmdline% of its own, so it is given as Explorer's), an error
# waits for a key; from an open prompt it does not.
check_launchers() {
  bat="$(winpath "$app/play-intro.bat")"
  out="$(echo x | CMDCMDLINE="C:\\Windows\\system32\\cmd.exe /c \"\"$bat\" \"" wine cmd /c "$bat" --volume=loud 2>&1 | tr -d '\r')"
  if echo "$out" | grep -q '^intro: --volume:' && [ -n "$(echo "$out" | grep -v '^intro: --volume:')" ]; then
    pass "play-intro.bat from Explorer: the error stays until a key ($(echo "$out" | grep -v '^intro:' | head -1))"
  else
    fail "play-intro.bat from Explorer: the error stays until a key" "$out"
  fi
  out="$(CMDCMDLINE='C:\Windows\system32\cmd.exe' wine cmd /c "$bat" --volume=loud 2>&1 </dev/null | tr -d '\r')"
  [ "$(echo "$out" | grep -c .)" -eq 1 ] && pass "play-intro.bat from a prompt: the error and no wait" ||
    fail "play-intro.bat from a prompt: the error and no wait" "$out"
  # A folder dropped on it (the first argument) is the data folder, and an
  # explicit --data wins over the one beside it; the rest are port options.
  mkdir -p "$work/no data"
  local full="$work/a folder ü"
  cp -r "$data" "$full"
  bat="$(winpath "$app/play-ending.bat")"
  wine cmd /c "$bat" "$(winpath "$full")" --video=headless --time-limit=1 --hash-log="$(winpath "$work/dropped.log")" >/dev/null 2>&1
  status=$?
  wine cmd /c "$bat" "$(winpath "$work/no data")" --video=headless --time-limit=1 >/dev/null 2>empty.err
  empty=$?
  [ $status -eq 0 ] && [ -s dropped.log ] && [ $empty -eq 1 ] && grep -q QZ.FNT empty.err &&
    pass "a folder dropped on play-ending.bat is the data folder (a full one plays, an empty one: $(head -1 empty.err | tr -d '\r'))" ||
    fail "a folder dropped on play-ending.bat is the data folder" "status $status and $empty: $(cat empty.err)"
  wine cmd /c "$bat" --data="$(winpath "$work/no data")" --video=headless --time-limit=1 >/dev/null 2>data.err
  status=$?
  [ $status -eq 1 ] && grep -q QZ.FNT data.err && pass "--data given to play-ending.bat wins over demo-data" ||
    fail "--data given to play-ending.bat wins over demo-data" "status $status: $(cat data.err)"
}

# No path of the build machine in any shipped exe or DLL.
check_package() {
  found="$(strings -a "$app"/*.exe "$app"/*.dll | grep -F -e "$here" -e "$HOME/" -e "$build_win" | sort -u | head -3)"
  [ -z "$found" ] && pass "no shipped exe or DLL names a path of the build machine" ||
    fail "no shipped exe or DLL names a path of the build machine" "$found"

  # The notices: CLI11's, and the fonts' OFL as the font kit has it.
  [ -s "$app/licences/CLI11-copyright.txt" ] && cmp -s "$app/licences/fonts-OFL-1.1.txt" "$here/assets/fontkit/OFL.txt" &&
    pass "the zip holds CLI11's notice and the font kit's OFL" || fail "the zip holds CLI11's notice and the font kit's OFL"

  # The corresponding source: the project's tree at this commit and, for
  # every part built or linked in, the Debian source package whole (each
  # file its .dsc names, with its checksum).
  source_zip="$build_win/tolvane-win64-source.zip"
  if [ -f "$source_zip" ]; then
    unzip -q "$source_zip" -d "$work/source"
    src="$work/source/tolvane-win64-source"
    commit="$(git -C "$here" rev-parse HEAD)"
    missing=""
    [ "$(zcat "$src/tolvane-${commit:0:12}.tar.gz" 2>/dev/null | git get-tar-commit-id)" = "$commit" ] || missing="the tree at $commit"
    for p in libsdl2 libpng1.6 libbinio adplug x264 libvpx opus ffmpeg cli11 gcc-12 gcc-mingw-w64 mingw-w64 libz-mingw-w64; do
      dsc="$(ls "$src/debian/$p/"*.dsc 2>/dev/null)"
      if [ -z "$dsc" ] || ! (cd "$src/debian/$p" && sed -n '/^Files:/,/^[^ ]/s/^ \([0-9a-f]\{32\}\) [0-9]* \(.*\)$/\1  \2/p' "$dsc" |
           md5sum --quiet -c >/dev/null 2>&1) || ! grep -q "^  $p " "$app/SOURCES.txt"; then
        missing="$missing $p"
      fi
    done
    [ -z "$missing" ] && pass "the source archive holds the tree and 13 source packages whole ($(du -h "$source_zip" | cut -f1)), SOURCES.txt names them" ||
      fail "the source archive holds the tree and every source package whole" "missing or broken:$missing"
  else
    fail "the source archive" "no $source_zip"
  fi
}

# A window under Xvfb takes keys from the X server and F12. Wine's desktop
# process started without a display: it starts again with Xvfb's.
check_window() {
  if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
    if out="$("$here/tests/window_keys.sh" "$app/ending.exe" "$data" wine 2>&1)"; then
      pass "the window under Wine takes keys and F12: $(echo "$out" | tail -1)"
    else
      fail "the window under Wine takes keys and F12" "$(echo "$out" | tail -3 | tr '\n' ' ')"
    fi
    wineserver -k 2>/dev/null  # its desktop process holds the display that is gone
  else
    echo "SKIP the window test (no Xvfb or xdotool)"
    skipped=1
  fi
}

checks=("$@")
[ ${#checks[@]} -gt 0 ] || checks=(hash_logs captions frames utf8_paths sound real_clock recordings no_recorder
  config hand_over qztool console launchers package window)
for check in "${checks[@]}"; do
  declare -F "check_$check" >/dev/null || { echo "windows test: no check $check"; exit 2; }
  "check_$check"
done
[ $skipped -eq 1 ] && [ ${#checks[@]} -eq 1 ] && exit 77
[ $failed -eq 0 ] && echo "windows test: all passed" || echo "windows test: some failed"
exit $failed
