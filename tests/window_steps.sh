# The steps the window tests take on their Xvfb, sourced by the scripts
# they run there.

# find_window PATTERN PID ERRFILE: the first window whose name matches,
# waited for up to 30 s, focused; with none, the program is stopped and
# its error output said.
find_window() {
  local win=""
  for _ in $(seq 150); do
    win=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.2
  done
  if [ -z "$win" ]; then
    kill "$2" 2>/dev/null
    echo "no window: $(cat "$3")" >&2
    return 1
  fi
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  echo "$win"
}

# shot_until KEY WIN FRAME: presses the screenshot key KEY until the shot
# qz-shot-0001.png is FRAME exactly (a loaded machine takes longer to get
# there), for up to 15 s; fails if it never is.
shot_until() {
  for _ in $(seq 30); do
    rm -f qz-shot-*.png
    xdotool key --window "$2" "$1"
    sleep 0.5
    if [ -f qz-shot-0001.png ] && [ "$(compare -metric AE qz-shot-0001.png "$3" null: 2>&1)" = "0" ]; then
      return 0
    fi
  done
  return 1
}
