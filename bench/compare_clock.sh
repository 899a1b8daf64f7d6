#!/usr/bin/env bash
# The real clock's figures before and after, side by side in one run:
# builds bench_clock.cpp (and its probe) in an older checkout as well, then
# takes turns between the two builds, one repetition each, ROUNDS times,
# and prints the median and the spread (min to max) of every figure, with
# the playback cost against the bare emulator.
#
#   xvfb-run -a -s '-screen 0 1024x768x24' bench/compare_clock.sh OLD_CHECKOUT [ROUNDS]
#
# Without a display the window figures are skipped.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
old="$(cd "$1" && pwd)"
rounds="${2:-5}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

cp "$here/bench/bench_clock.cpp" "$here/bench/first_present_probe.cpp" "$here/bench/older_trees.h" "$old/bench/"
if ! grep -q qz_bench_clock "$old/bench/CMakeLists.txt"; then
  sed -n '/^# The real clock/,$p' "$here/bench/CMakeLists.txt" >>"$old/bench/CMakeLists.txt"
fi
for tree in "$old" "$here"; do
  cmake -S "$tree" -B "$tree/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$tree/build" -j"$(nproc)" --target qz_bench_clock >/dev/null
done

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
for round in $(seq "$rounds"); do
  for side in before after; do
    tree="$old"
    [ "$side" = after ] && tree="$here"
    echo "round $round: $side" >&2
    QZ_CLOCK_REPETITIONS=1 "$tree/build/bench/qz_bench_clock" --benchmark_enable_random_interleaving=true \
      --benchmark_out="$out/$side-$round.json" --benchmark_out_format=json >/dev/null 2>&1 || true
  done
done

python3 - "$out" <<'PY'
import glob, json, statistics, sys
from collections import defaultdict

runs = defaultdict(lambda: defaultdict(list))  # (side, benchmark) -> counter -> values
for path in glob.glob(sys.argv[1] + "/*.json"):
    side = path.rsplit("/", 1)[1].split("-")[0]
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        name = b["run_name"].split("/iterations")[0].replace("BM_Clock", "")
        for k, v in b.items():
            if k.endswith(("_percent", "_per_s", "_ms")) and k not in ("real_time", "cpu_time"):
                runs[(side, name)][k].append(v)

def med(side, name, counter):
    v = runs.get((side, name), {}).get(counter)
    return statistics.median(v) if v else None

def cell(side, name, counter):
    v = runs.get((side, name), {}).get(counter)
    if not v:
        return "-"
    return f"{statistics.median(v):.3g} ({min(v):.3g}..{max(v):.3g}, n={len(v)})"

names = sorted({n for (_, n) in runs})
print(f"{'figure':52} {'before':30} {'after':30}")
for name in names:
    counters = sorted({c for s in ("before", "after") for c in runs.get((s, name), {})})
    for c in counters:
        print(f"{name + ' ' + c:52} {cell('before', name, c):30} {cell('after', name, c):30}")
print()
# The bare emulator is the same code on both sides: its runs pooled.
bare = [v for s in ("before", "after") for v in runs.get((s, "BareNukedPaced"), {}).get("cpu_percent", [])]
b = statistics.median(bare) if bare else None
print(f"playback CPU against the bare emulator paced in real time (medians; bare {b:.3g} % of a core, n={len(bare)}):"
      if b else "playback CPU against the bare emulator: no bare runs")
for name, label in (("IntroHeadlessFm", "headless, FM to WAV"), ("IntroWindowFm/0", "window, default renderer"),
                    ("IntroWindowFm/1", "window, SDL's software renderer")):
    row = []
    for side in ("before", "after"):
        p = med(side, name, "cpu_percent")
        row.append(f"{p / b:.2f} x" if p and b else "-")
    print(f"  {label:40} {row[0]:>10} {row[1]:>10}")
PY
