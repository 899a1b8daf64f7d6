#!/usr/bin/env bash
# Runs a command on a private Xvfb, on a display number drawn at random
# from a wide range, so parallel runs neither race for one number (as
# `xvfb-run -a` does: the loser ran on no display, or on the winner's until
# it went away) nor take a number that a server still shutting down is
# about to clean up after (the low numbers `-displayfd` alone reuses at
# once). The server says when it takes connections (-displayfd).
set -euo pipefail
# Exit status 77: CTest's "skipped", for a machine without a server.
command -v Xvfb >/dev/null || { echo "Xvfb missing: skipped"; exit 77; }
work="$(mktemp -d)"
xvfb=
trap '[ -n "$xvfb" ] && { kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; }; rm -rf "$work"' EXIT
for _ in $(seq 20); do
  n=$((1000 + RANDOM % 30000))
  [ -e "/tmp/.X$n-lock" ] && continue
  : >"$work/display"
  Xvfb ":$n" -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp 3>"$work/display" 2>"$work/err" &
  xvfb=$!
  for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    kill -0 $xvfb 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$work/display" ] && break
  kill $xvfb 2>/dev/null || true
  wait $xvfb 2>/dev/null || true
  xvfb=
done
[ -n "$xvfb" ] || { echo "Xvfb did not start: $(cat "$work/err")"; exit 1; }
export DISPLAY=":$n"
"$@"
