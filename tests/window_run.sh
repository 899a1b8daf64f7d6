#!/usr/bin/env bash
# One run of intro in a real window under Xvfb: it must open the window (no
# headless fallback), and ESC must end it with the credits.
set -euo pipefail
intro="$1"
here="$(cd "$(dirname "$0")" && pwd)"
# Under the sanitizers: the GL and D-Bus libraries behind the window keep
# memory of their own at exit (from modules already unloaded, past any
# suppression); our own leaks are the other tests' business.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
head -c 15616 /dev/zero >"$work/QZ.FNT"
head -c 768 /dev/zero >"$work/QZ.PAL"
cd "$work"
out="$(SDL_VIDEODRIVER=x11 "$here/xvfb.sh" "$intro" --clock=virtual --time-limit=30 --keys='1 tap esc' QZ 2>"$work/err")"
if grep -q "no display" "$work/err"; then
  echo "the window did not open: $(cat "$work/err")"
  exit 1
fi
grep -q "^< Tolvane >$" <<<"$out" || { echo "no credits: $out"; exit 1; }
echo "window run ended with the credits"
