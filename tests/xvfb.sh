#!/usr/bin/env bash
# Runs a command on a private Xvfb. The server chooses a free display
# number itself and says it when it takes connections (-displayfd), so runs
# in parallel never race for one number as `xvfb-run -a` does (there the
# loser of the race ran on no display at all, or on the winner's until it
# went away).
set -euo pipefail
work="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$work/display" 2>"$work/err" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  kill -0 $xvfb 2>/dev/null || { echo "Xvfb did not start: $(cat "$work/err")"; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb did not start in 30 s"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
"$@"
