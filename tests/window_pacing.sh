#!/usr/bin/env bash
# The window paced to the display under Xvfb (whose Present extension
# reports a steady 60 Hz): 10 s of the intro with --present-log, and the
# pattern the log shows. Every refresh has a line (one each 16.7 ms), the
# frames shown are the machine's own numbers in order, and of each 70
# frames 60 are shown with the 10 skipped spread out (never two within 6
# frames). A refresh the loaded host missed may leave one window of 70
# off by a frame, and a skip pair closer: a few of those are let pass.
set -euo pipefail
intro="$1"
data="$2"
. "$(dirname "$0")/steps.sh"
make_work_dir
SDL_VIDEODRIVER=x11 "$tests_dir/xvfb.sh" "$intro" --data="$data" --audio=none --time-limit=11 \
  --present-log="$work/present" QZ >/dev/null 2>"$work/err" || fail "the run failed: $(cat "$work/err")"
! grep -q "no display" "$work/err" || fail "the window did not open: $(cat "$work/err")"
awk '
  # From the first refresh past 0.5 s (the window open and the refreshes
  # known) to 10.5 s.
  $1 < 500000 || $1 > 10500000 { next }
  {
    n++
    if (n > 1) {
      dt = $1 - t
      if (dt < 15000 || dt > 18500) odd_interval++
      if ($2 < f) { print "frame " $2 " after frame " f; bad = 1 }
      for (k = f + 1; k < $2; k++) skipped[k] = 1
    } else first = $2
    shown[$2] = 1; t = $1; f = $2
  }
  END {
    if (n < 590) { print "only " n " refreshes in 10 s"; exit 1 }
    if (odd_interval > 3) { print odd_interval " refreshes not 16.7 ms after the one before"; exit 1 }
    windows = 0; off = 0; line = ""
    for (s = first; s + 70 <= f; s += 70) {
      c = 0
      for (k = s; k < s + 70; k++) c += (k in shown)
      windows++; line = line " " c "/" 70 - c
      if (c < 59 || c > 61) off++
    }
    last = -100; close_pairs = 0; skips = 0
    for (k = first; k <= f; k++) if (k in skipped) {
      skips++
      if (k - last < 6) close_pairs++
      last = k
    }
    print n " refreshes, " skips " frames skipped; shown/skipped per 70 frames:" line
    if (off > 1) { print off " windows of 70 frames not at 60 shown"; exit 1 }
    if (close_pairs > 2) { print close_pairs " skips within 6 frames of the one before"; exit 1 }
    exit bad
  }' "$work/present"
