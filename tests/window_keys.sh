#!/usr/bin/env bash
# ending in a real window under Xvfb, keys from the X server (xdotool): the
# window's own F12 screenshot of the closing picture must be the headless
# frame of the same moment, and two ESC presses must end the program.
#   window_keys.sh ENDING DATA [RUNNER...]    e.g. RUNNER wine for ending.exe
set -euo pipefail
ending="$1" data="$2"
shift 2
runner=("$@")
. "$(dirname "$0")/steps.sh"
need xdotool compare || exit
# The window on X11 and nothing else: where SDL chose its driver itself, a
# loaded machine once found X11 not answering and fell back to headless.
# (Under a runner such as Wine the program's SDL has Windows' driver only.)
driver="SDL_VIDEODRIVER=x11"
[ ${#runner[@]} -eq 0 ] || driver=""
make_work_dir
cp "$data"/* "$work"/
cd "$work"

# Both runs on the Xvfb (a runner such as Wine keeps the display its first
# program found for the later ones).
cat >run.sh <<RUN
#!/usr/bin/env bash
. "$tests_dir/steps.sh"
closing_picture $(printf '%q ' "$ending" "${runner[@]}")
$driver $(printf '%q ' "${runner[@]}" "$ending") --clock=virtual --scale=1 --screenshots=. --keys='3 tap esc' QZ \
  >/dev/null 2>ending.err &
pid=\$!
win=\$(find_window '^ending( |\$)' \$pid ending.err) || exit 1
# F12 until the window shows the closing picture standing; then the wait
# is on.
shot_until F12 "\$win" headless/frame-001752.png ||
  { kill \$pid; fail "the window never showed the headless frame: \$(cat ending.err)"; }
xdotool key --window "\$win" Escape
sleep 1
xdotool key --window "\$win" Escape
for i in \$(seq 50); do kill -0 \$pid 2>/dev/null || break; sleep 0.2; done
if kill -0 \$pid 2>/dev/null; then kill \$pid; fail "ESC did not end it"; fi
wait \$pid
RUN
chmod +x run.sh
XVFB_SCREEN=800x600x24 timeout 120 "$tests_dir/xvfb.sh" ./run.sh
echo "window screenshot = headless frame; ESC ended it"
