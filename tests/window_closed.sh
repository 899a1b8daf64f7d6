#!/usr/bin/env bash
# The window's title names the program and its state (the volume asked for)
# from the start. Another client destroys the window (xdotool windowclose, as a window
# manager's force-close does): the run ends through the program's shutdown
# (ending goes back to text mode), exit 0, with its WAV and hash log whole.
set -euo pipefail
ending="$1" data="$2"
. "$(dirname "$0")/steps.sh"
need xdotool || exit
make_work_dir
cat >"$work/run.sh" <<RUN
#!/usr/bin/env bash
SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$ending" --data="$data" --clock=virtual --scale=1 --volume=80 \
  --audio=wav:"$work/s.wav" --hash-log="$work/h.log" QZ 2>"$work/err" &
pid=\$!
for i in \$(seq 150); do [ "\$(cat "$work/h.log" 2>/dev/null | wc -l)" -gt 200 ] && break; sleep 0.1; done
win=\$(xdotool search --name '^ending' | head -1)
[ -n "\$win" ] || { kill \$pid; echo "no window: \$(cat "$work/err")"; exit 1; }
xdotool getwindowname "\$win" >"$work/title"
xdotool windowclose "\$win"
status=0
wait \$pid || status=\$?
echo \$status >"$work/status"
RUN
chmod +x "$work/run.sh"
"$tests_dir/xvfb.sh" "$work/run.sh"
status=$(cat "$work/status")
[ "$(cat "$work/title")" = "ending - volume 80%" ] || fail "title: $(cat "$work/title")"
[ "$status" -eq 0 ] || fail "exit status $status: $(cat "$work/err")"
grep -q "closed by another program" "$work/err" || fail "nothing said: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "more than one line: $(cat "$work/err")"
wav_is_whole "$work/s.wav"
ended_in_text_mode "$work/h.log"
echo "the window was closed by another client; the run ended whole"
