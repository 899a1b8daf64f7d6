#!/usr/bin/env bash
# ending in a real window under Xvfb with --subtitles: on the closing
# picture, Shift+F12's window shot shows the captions over the bottom of the
# picture (the closing lines as one block) and F12's raw shot is the
# headless frame exactly; after F9 the window shot is the picture alone,
# the same above the captions' band.
# SHOT=FILE keeps the window shot with the captions.
set -euo pipefail
ending="$1" data="$2"
. "$(dirname "$0")/steps.sh"
need xdotool compare || exit
make_work_dir
cp "$data"/* "$work"/
cd "$work"
closing_picture "$ending"
frame="headless/frame-001752.png"

cat >run.sh <<RUN
#!/usr/bin/env bash
. "$tests_dir/steps.sh"
SDL_VIDEODRIVER=x11 "$ending" --clock=virtual --scale=2 --subtitles --caption-language=en --screenshots=. \
  --keys='3 tap esc' QZ >/dev/null 2>ending.err &
pid=\$!
win=\$(find_window '^ending\$' \$pid ending.err) || exit 1
shot_until shift+F12 "\$win" $frame ||
  { kill \$pid; fail "the window never showed the headless frame: \$(cat ending.err)"; }
mv qz-shot-0001.png on.png
mv qz-shot-0001-window.png on-window.png
xdotool key --window "\$win" F9
sleep 0.5
xdotool key --window "\$win" shift+F12
sleep 0.5
mv qz-shot-0001.png off.png
mv qz-shot-0001-window.png off-window.png
kill \$pid
wait \$pid 2>/dev/null || true
RUN
chmod +x run.sh
XVFB_SCREEN=800x600x24 timeout 120 "$tests_dir/xvfb.sh" ./run.sh
[ "$(compare -metric AE off.png "$frame" null: 2>&1)" = "0" ] || fail "F12's shot changed with the subtitles off"
size=$(identify -format '%wx%h' on-window.png)
w=${size%x*} h=${size#*x}
differ=$(compare -metric AE on-window.png off-window.png null: 2>&1 || true)
[ "$differ" != "0" ] || fail "the window shot shows no captions"
# The closing picture's lines are one block, drawn whole in the bottom
# third of the window (in two columns), and nothing above it.
top=$((h * 2 / 3))
convert on-window.png -crop "${w}x${top}+0+0" +repage on-top.png
convert off-window.png -crop "${w}x${top}+0+0" +repage off-top.png
[ "$(compare -metric AE on-top.png off-top.png null: 2>&1)" = "0" ] || fail "the captions reach above the picture's bottom third"
# White glyphs: the window with them has white pixels the picture lacks.
white_on=$(convert on-window.png -fill black +opaque white -fill white -opaque white -format '%[fx:mean*w*h]' info:)
white_off=$(convert off-window.png -fill black +opaque white -fill white -opaque white -format '%[fx:mean*w*h]' info:)
awk -v a="$white_on" -v b="$white_off" 'BEGIN { exit !(a > b + 100) }' ||
  fail "no white text in the captions ($white_on vs $white_off)"
[ -z "${SHOT:-}" ] || cp on-window.png "$SHOT"
echo "Shift+F12 shows the captions, F12 stays the headless frame, F9 hides them"
