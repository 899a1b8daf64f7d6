#!/usr/bin/env bash
# The X server goes away under a window: the run ends through the
# program's shutdown (ending goes back to text mode) and its WAV header
# and hash log are whole.
set -euo pipefail
ending="$1" data="$2"
. "$(dirname "$0")/steps.sh"
XVFB_SCREEN=800x600x24 start_xvfb || exit
make_work_dir
export SDL_AUDIODRIVER=dummy
"$ending" --data="$data" --clock=virtual --audio=wav:"$work/s.wav" --hash-log="$work/h.log" QZ 2>"$work/err" &
program=$!
for i in $(seq 100); do [ "$(wc -l <"$work/h.log" 2>/dev/null || echo 0)" -gt 200 ] && break; sleep 0.1; done
kill $xvfb
status=0
wait $program || status=$?
[ $status -eq 0 ] || fail "exit status $status: $(cat "$work/err")"
grep -q "display went away" "$work/err" || fail "nothing said: $(cat "$work/err")"
wav_is_whole "$work/s.wav"
ended_in_text_mode "$work/h.log"
echo "the display went away; the run ended whole"
