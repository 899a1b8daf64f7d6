#!/usr/bin/env bash
# The judder the window leaves under Xvfb (its Present extension: a steady
# 60 Hz): ROUNDS runs of the intro's first SECONDS on the real clock,
# paced to the display and to the machine in turns, each with its hash
# log (which frames begin a new picture) and its present log (which frame
# each refresh shows). For each program picture (runs of equal frames,
# grouped by their length on the machine: single frames, as in a fade; 4
# to 7 frames, the 16- and 21-tick pictures; longer), its time on screen
# minus its time on the machine, in ms: median (min..max) and the spread;
# and how many pictures never reached the screen.
#
#   bench/window_judder.sh BUILD [ROUNDS] [SECONDS]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
rounds="${2:-3}"
seconds="${3:-30}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for r in $(seq "$rounds"); do
  for pacing in display machine; do
    echo "round $r: paced to the $pacing" >&2
    SDL_VIDEODRIVER=x11 "$here/tests/xvfb.sh" "$build/intro" --data="$build/demo-data" --audio=none \
      --time-limit="$seconds" --pacing="$pacing" --hash-log="$out/$pacing-$r.hash" \
      --present-log="$out/$pacing-$r.present" QZ >/dev/null 2>&1 || true
  done
done
python3 - "$out" <<'PY'
import glob, statistics, sys
from collections import defaultdict

def pictures(hash_path):
    """(first frame, machine time us) of each run of equal frames."""
    runs, last = [], None
    for line in open(hash_path):
        n, t, h = line.split()
        if h != last:
            runs.append((int(n), int(t)))
            last = h
    return runs

def group(frames):
    return "1 frame" if frames == 1 else "4-7 frames" if 4 <= frames <= 7 else "2-3 frames" if frames < 4 else "8+ frames"

errors = defaultdict(list)   # (pacing, group) -> ms
lost = defaultdict(int)
count = defaultdict(int)
for present in sorted(glob.glob(sys.argv[1] + "/*.present")):
    pacing = present.rsplit("/", 1)[1].split("-")[0]
    runs = pictures(present[: -len(".present")] + ".hash")
    starts = [n for n, _ in runs]
    refreshes = [tuple(map(int, l.split())) for l in open(present)]
    if len(refreshes) < 2 or len(runs) < 3:
        continue
    import bisect
    on = defaultdict(int)
    for (t, f), (t2, _) in zip(refreshes, refreshes[1:]):
        on[bisect.bisect_right(starts, f) - 1] += t2 - t
    first_shown = bisect.bisect_right(starts, refreshes[0][1] - 1)
    last_shown = bisect.bisect_right(starts, refreshes[-1][1]) - 2
    for p in range(first_shown + 1, last_shown):
        frames = runs[p + 1][0] - runs[p][0]
        machine_us = runs[p + 1][1] - runs[p][1]
        g = group(frames)
        count[(pacing, g)] += 1
        if p not in on:
            lost[(pacing, g)] += 1
        else:
            errors[(pacing, g)].append((on[p] - machine_us) / 1000)

print("window under Xvfb (60 Hz): picture's time on screen minus its time on the machine, ms: median (min..max) spread; lost")
for g in ["1 frame", "2-3 frames", "4-7 frames", "8+ frames"]:
    for pacing in ["display", "machine"]:
        e = errors.get((pacing, g))
        if not e and not count.get((pacing, g)):
            continue
        cell = f"{statistics.median(e):+.2f} ({min(e):+.2f}..{max(e):+.2f}) {max(e) - min(e):.2f}" if e else "-"
        print(f"  {g:11} paced to the {pacing:8} {cell}; {lost[(pacing, g)]}/{count[(pacing, g)]} lost")
PY
