#!/usr/bin/env bash
# ending in a real window under Xvfb, keys from the X server (xdotool): the
# window's own F12 screenshot of the closing picture must be the headless
# frame of the same moment, and two ESC presses must end the program.
#   window_keys.sh ENDING DATA [RUNNER...]    e.g. RUNNER wine for ending.exe
set -euo pipefail
ending="$1" data="$2"
shift 2
runner=("$@")
# The window on X11 and nothing else: where SDL chose its driver itself, a
# loaded machine once found X11 not answering and fell back to headless.
# (Under a runner such as Wine the program's SDL has Windows' driver only.)
driver="SDL_VIDEODRIVER=x11"
[ ${#runner[@]} -eq 0 ] || driver=""
start="$driver $(printf '%q ' "${runner[@]}" "$ending")"
here="$(cd "$(dirname "$0")" && pwd)"
command -v xdotool >/dev/null || { echo "xdotool missing: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work"
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

frame="headless/frame-001752.png"
# Both runs on the Xvfb (a runner such as Wine keeps the display its first
# program found for the later ones).
cat >run.sh <<RUN
#!/usr/bin/env bash
. "$here/window_steps.sh"
# Headless: ESC in the crawl; at 25 s the closing picture stands faded in.
$(printf '%q ' "${runner[@]}" "$ending") --video=headless --time-limit=26 --keys='3 tap esc' --frames=headless --frame-every=1752 QZ >/dev/null
[ -f "$frame" ] || { echo "no headless frame"; exit 1; }
$start --clock=virtual --scale=1 --screenshots=. --keys='3 tap esc' QZ >/dev/null 2>ending.err &
pid=\$!
win=\$(find_window '^ending( |\$)' \$pid ending.err) || exit 1
# F12 until the window shows the closing picture standing; then the wait
# is on.
shot_until F12 "\$win" $frame || { kill \$pid; echo "the window never showed the headless frame"; cat ending.err; exit 1; }
xdotool key --window "\$win" Escape
sleep 1
xdotool key --window "\$win" Escape
for i in \$(seq 50); do kill -0 \$pid 2>/dev/null || break; sleep 0.2; done
if kill -0 \$pid 2>/dev/null; then kill \$pid; echo "ESC did not end it"; exit 1; fi
wait \$pid
RUN
chmod +x run.sh
XVFB_SCREEN=800x600x24 timeout 120 "$here/xvfb.sh" ./run.sh
echo "window screenshot = headless frame; ESC ended it"
