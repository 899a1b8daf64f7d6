#!/usr/bin/env bash
# The window's title names the program and its state (the volume asked for)
# from the start. Another client destroys the window (xdotool windowclose, as a window
# manager's force-close does): the run ends through the program's shutdown
# (ending goes back to text mode), exit 0, with its WAV and hash log whole.
set -euo pipefail
ending="$1" data="$2"
here="$(cd "$(dirname "$0")" && pwd)"
command -v xdotool >/dev/null || { echo "xdotool missing: skipped"; exit 77; }
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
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
"$here/xvfb.sh" "$work/run.sh"
status=$(cat "$work/status")
[ "$(cat "$work/title")" = "ending - volume 80%" ] || { echo "title: $(cat "$work/title")"; exit 1; }
[ "$status" -eq 0 ] || { echo "exit status $status: $(cat "$work/err")"; exit 1; }
grep -q "closed by another program" "$work/err" || { echo "nothing said: $(cat "$work/err")"; exit 1; }
[ "$(wc -l <"$work/err")" -eq 1 ] || { echo "more than one line: $(cat "$work/err")"; exit 1; }
size=$(stat -c %s "$work/s.wav")
header=$(od -An -tu4 -j40 -N4 "$work/s.wav" | tr -d ' ')
[ "$header" -gt 0 ] && [ "$header" -eq $((size - 44)) ] || { echo "WAV header $header for $((size - 44)) bytes"; exit 1; }
. "$(dirname "$0")/blank_text_screen.sh"  # ending's shutdown leaves the blank text screen
tail -1 "$work/h.log" | grep -q "$blank_text_screen$" || { echo "the shutdown did not run: $(tail -1 "$work/h.log")"; exit 1; }
echo "the window was closed by another client; the run ended whole"
