#!/usr/bin/env bash
# One run of intro in a real window under Xvfb: it must open the window (no
# headless fallback), and ESC must end it with the credits.
set -euo pipefail
intro="$1"
. "$(dirname "$0")/steps.sh"
make_work_dir
head -c 15616 /dev/zero >"$work/QZ.FNT"
head -c 768 /dev/zero >"$work/QZ.PAL"
cd "$work"
out="$(SDL_VIDEODRIVER=x11 "$tests_dir/xvfb.sh" "$intro" --clock=virtual --time-limit=30 --keys='1 tap esc' QZ 2>"$work/err")"
! grep -q "no display" "$work/err" || fail "the window did not open: $(cat "$work/err")"
grep -q "^< Tolvane >$" <<<"$out" || fail "no credits: $out"
echo "window run ended with the credits"
