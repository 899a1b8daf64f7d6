#!/usr/bin/env bash
# The X server goes away under a window: the run ends through the
# program's shutdown (ending goes back to text mode) and its WAV header
# and hash log are whole.
set -euo pipefail
ending="$1" data="$2"
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
work="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 800x600x24 3>"$work/display" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
for i in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")" SDL_AUDIODRIVER=dummy
"$ending" --data="$data" --clock=virtual --audio=wav:"$work/s.wav" --hash-log="$work/h.log" QZ 2>"$work/err" &
program=$!
for i in $(seq 100); do [ "$(wc -l <"$work/h.log" 2>/dev/null || echo 0)" -gt 200 ] && break; sleep 0.1; done
kill $server
status=0
wait $program || status=$?
[ $status -eq 0 ] || { echo "exit status $status: $(cat "$work/err")"; exit 1; }
grep -q "display went away" "$work/err" || { echo "nothing said: $(cat "$work/err")"; exit 1; }
size=$(stat -c %s "$work/s.wav")
header=$(od -An -tu4 -j40 -N4 "$work/s.wav" | tr -d ' ')
[ "$header" -eq $((size - 44)) ] || { echo "WAV header $header for $((size - 44)) bytes"; exit 1; }
# ending's shutdown sets text mode: the last frame is the blank text screen.
. "$(dirname "$0")/blank_text_screen.sh"
tail -1 "$work/h.log" | grep -q "$blank_text_screen$" || { echo "the shutdown did not run: $(tail -1 "$work/h.log")"; exit 1; }
echo "the display went away; the run ended whole"
