#!/usr/bin/env bash
# The Windows build under Wine, from its zip, against the native build:
#   tests/windows/run.sh [BUILD_WIN [BUILD]]   (default build-win/, build/)
# ./windows.sh makes the zip; the native build gives the reference
# outputs. Every check prints one line; the exit status is 1 when any
# failed. Wine runs in a prefix of its own (BUILD_WIN/wine), so no user's
# configuration file reaches the programs.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build_win="$(cd "${1:-$here/build-win}" && pwd)"
build="$(cd "${2:-$here/build}" && pwd)"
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

# No configuration file but the tests' own.
appdata="$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')"
conf="$(winepath -u "$appdata\\tolvane\\tolvane.conf" 2>/dev/null)"
rm -f "$conf"

cd "$work"
failed=0
pass() { echo "PASS $1"; }
fail() { echo "FAIL $1${2:+: $2}"; failed=1; }
same() {  # NAME FILE_A FILE_B
  if [ -s "$2" ] && cmp -s "$2" "$3"; then pass "$1"; else fail "$1" "$(cmp "$2" "$3" 2>&1 | head -1)"; fi
}

# The part of the suite that runs in process, built for Windows, with the
# zip's DLLs.
suite="$build_win/tests/windows/qz_tests_windows.exe"
if [ -f "$suite" ]; then
  if WINEPATH="$(winpath "$app")" wine "$suite" --gtest_brief=1 >suite.txt 2>&1; then
    pass "the in-process suite under Wine: $(grep -o '[0-9]* tests\? from [0-9]* test suites\? ran' suite.txt)"
  else
    fail "the in-process suite under Wine" "$(grep -E 'FAILED|Failure' suite.txt | head -5 | tr '\n' ' ')"
  fi
else
  fail "the in-process suite under Wine" "no $suite (./windows.sh builds it)"
fi

# The headless hash logs of both programs: the native ones byte for byte
# (no CR LF: the outputs are binary).
"$build/intro" --video=headless --data="$build/demo-data" --hash-log=native-intro.log QZ >/dev/null 2>&1
wine "$app/intro.exe" --video=headless --data="$data" --hash-log=win-intro.log QZ >/dev/null
same "intro's hash log equals the native one ($(wc -l <win-intro.log) frames)" native-intro.log win-intro.log
keys='100 tap esc; 103 tap esc'
"$build/ending" --video=headless --data="$build/demo-data" --keys="$keys" --hash-log=native-ending.log QZ >/dev/null 2>&1
wine "$app/ending.exe" --video=headless --data="$data" --keys="$keys" --hash-log=win-ending.log QZ >/dev/null
same "ending's hash log equals the native one ($(wc -l <win-ending.log) frames)" native-ending.log win-ending.log
if grep -q $'\r' win-intro.log win-ending.log; then fail "the hash logs hold no CR"; else pass "the hash logs hold no CR"; fi

# Captions, in the programs' Korean and in English: the native files.
for lang in "" en; do
  "$build/ending" --video=headless --data="$build/demo-data" --keys="$keys" --captions=native$lang.vtt ${lang:+--caption-language=$lang} QZ >/dev/null 2>&1
  wine "$app/ending.exe" --video=headless --data="$data" --keys="$keys" --captions=win$lang.vtt ${lang:+--caption-language=$lang} QZ >/dev/null
  same "ending's captions${lang:+ in $lang} equal the native ones" native$lang.vtt win$lang.vtt
done

# PNG frames: the same files byte for byte.
"$build/ending" --video=headless --data="$build/demo-data" --keys="$keys" --frames=native-frames --frame-every=500 QZ >/dev/null 2>&1
wine "$app/ending.exe" --video=headless --data="$data" --keys="$keys" --frames=win-frames --frame-every=500 QZ >/dev/null
if [ -n "$(ls native-frames 2>/dev/null)" ] && diff -r native-frames win-frames >/dev/null; then
  pass "ending's PNG frames equal the native ones ($(ls win-frames | wc -l) files)"
else
  fail "ending's PNG frames equal the native ones" "$(diff -rq native-frames win-frames 2>&1 | head -2 | tr '\n' ' ')"
fi

# Paths are UTF-8: a data folder and outputs with Korean and accented names.
u="$work/데이터 ü"
cp -r "$data" "$u"
wine "$app/intro.exe" --video=headless --data="$u" --time-limit=3 --hash-log="$u/로그.log" --frames="$u/프레임" QZ >/dev/null
[ -s "$u/로그.log" ] && [ -n "$(ls "$u/프레임" 2>/dev/null)" ] && pass "UTF-8 paths: a data folder, a hash log and frames named in Korean" ||
  fail "UTF-8 paths: a data folder, a hash log and frames named in Korean" "$(ls "$u" | tr '\n' ' ')"

# The sound: Nuked OPL at the chip's own rate (no resampling) is the
# native WAV byte for byte; at 48000 Hz the resampler may differ in the
# last bit, which is counted, not failed.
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

# The real clock keeps wall time: 5 s of machine time take 4.5 to 7 s,
# less what Wine takes to start a program (a run that ends at once). A host
# that stalls is not caught up with (the clock starts again from the stall),
# so on a busy machine a run can take longer: up to three tries.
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

# A recording plays, and its pictures are the native recording's.
for ext in mkv mp4 webm; do
  "$build/intro" --video=headless --data="$build/demo-data" --time-limit=12 --record-size=320x200 --record=native.$ext QZ >/dev/null 2>&1
  wine "$app/intro.exe" --video=headless --data="$data" --time-limit=12 --record-size=320x200 --record=win.$ext QZ >/dev/null
  # Every packet decodes without a complaint.
  if [ -s win.$ext ] && streams="$(ffprobe -v error -count_frames -show_entries stream=codec_name,nb_read_frames \
       -of csv=p=0 win.$ext 2>ffmpeg.err)" && [ ! -s ffmpeg.err ] && [ "$(echo "$streams" | wc -l)" -eq 2 ]; then
    duration="$(ffprobe -v error -show_entries format=duration -of csv=p=0 win.$ext)"
    pass "--record=run.$ext makes a playable file ($(stat -c %s win.$ext) bytes, $duration s, $(echo $streams) frames)"
  else
    fail "--record=run.$ext makes a playable file" "$(head -c 300 ffmpeg.err)"
  fi
done
ffmpeg -v error -i native.mkv -map 0:v -f framemd5 native.md5 && ffmpeg -v error -i win.mkv -map 0:v -f framemd5 win.md5
same "the .mkv recording's pictures equal the native one's ($(grep -vc '^#' win.md5) frames)" native.md5 win.md5

# The recorder is a module loaded when asked for: without FFmpeg's DLLs a
# run plays on, and a recording is one line and status 1, as on Linux.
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

# The configuration file: written to %APPDATA%\tolvane\tolvane.conf,
# read back, written again the same.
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

# The hand-over: intro, at its end, starts the demo QZ.DEM (a stand-in:
# a Windows program by that name, or a QZ.DEM.exe or QZ.DEM.bat beside
# it), waits for it and ends with its exit status.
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

# qztool checks the demo kit as natively.
wine "$app/qztool.exe" kit check "$(winpath "$data")" >kit-win.txt
"$build/qztool" kit check "$build/demo-data" >kit-native.txt
sed -i "s|$(winpath "$data" | sed 's/[\\&|]/\\&/g')|DATA|g; s|$build/demo-data|DATA|g" kit-win.txt kit-native.txt
same "qztool kit check says what it says natively" kit-native.txt kit-win.txt

# A window under Xvfb takes keys from the X server and F12. Wine's desktop
# process started without a display: it starts again with Xvfb's.
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
  if out="$("$here/tests/window_keys.sh" "$app/ending.exe" "$data" wine 2>&1)"; then
    pass "the window under Wine takes keys and F12: $(echo "$out" | tail -1)"
  else
    fail "the window under Wine takes keys and F12" "$(echo "$out" | tail -3 | tr '\n' ' ')"
  fi
else
  echo "SKIP the window test (no Xvfb or xdotool)"
fi

wineserver -k 2>/dev/null
[ $failed -eq 0 ] && echo "windows test: all passed" || echo "windows test: some failed"
exit $failed
