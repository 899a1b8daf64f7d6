#!/usr/bin/env bash
# ending in a real window under Xvfb, keys from the X server (xdotool): the
# window's own F12 screenshot of the closing picture must be the headless
# frame of the same moment, and two ESC presses must end the program.
set -euo pipefail
ending="$1" data="$2"
command -v xdotool >/dev/null || { echo "xdotool missing: skipped"; exit 0; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work"
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

# Headless: ESC in the crawl; at 25 s the closing picture stands faded in.
"$ending" --video=headless --time-limit=26 --keys='3 tap esc' --frames=headless --frame-every=1752 QZ >/dev/null
frame="headless/frame-001752.png"
[ -f "$frame" ] || { echo "no headless frame"; exit 1; }

cat >run.sh <<RUN
#!/usr/bin/env bash
"$ending" --clock=virtual --scale=1 --keys='3 tap esc' QZ >/dev/null 2>ending.err &
pid=\$!
for i in \$(seq 50); do xdotool search --name '^ending\$' >/dev/null 2>&1 && break; sleep 0.2; done
sleep 2   # the virtual clock has run far into the wait by now
win=\$(xdotool search --name '^ending\$' | head -1)
xdotool windowfocus --sync "\$win" 2>/dev/null || true
xdotool key --window "\$win" F12
sleep 1
xdotool key --window "\$win" Escape
sleep 1
xdotool key --window "\$win" Escape
for i in \$(seq 50); do kill -0 \$pid 2>/dev/null || break; sleep 0.2; done
if kill -0 \$pid 2>/dev/null; then kill \$pid; echo "ESC did not end it"; exit 1; fi
wait \$pid
RUN
chmod +x run.sh
timeout 60 xvfb-run -a -s '-screen 0 800x600x24' ./run.sh
[ -f qz-shot-0001.png ] || { echo "no screenshot from F12: $(cat ending.err)"; exit 1; }
diff=$(compare -metric AE qz-shot-0001.png "$frame" null: 2>&1 || true)
[ "$diff" = "0" ] || { echo "the window showed something else: $diff pixels differ"; exit 1; }
echo "window screenshot = headless frame; ESC ended it"
