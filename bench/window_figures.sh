#!/usr/bin/env bash
# The window's figures (bench/bench_window.cpp: wake-ups of every thread,
# note-on latency to the device, the device's underruns and drops, the first
# picture's lateness) under Xvfb, with 4 busy cores beside it, on the sound
# of a PulseAudio null sink (a server of our own) and of SDL's dummy driver:
# ROUNDS rounds, each one run of each build on each, in turns; prints the
# median and min..max of every figure. The window's threads run pinned to
# CORE (default 2), the busy cores on others; each round also runs the
# bare chip (bench/bare_nuked.cpp on the intro's own register stream, paced
# at 70 Hz) on CORE, and the window's CPU (every thread of it but the
# benchmark's watch) is given as a multiple of that. OLD_BUILD (optional)
# is a build of an older tree: the benchmark is built there too, from this
# source (copied into that tree, and its target added when it has none), so
# that both sides are measured alike; or `machine`: this build, its window
# paced to the machine's refreshes (--pacing=machine) as before.
#
#   bench/window_figures.sh BUILD [ROUNDS] [SECONDS] [OLD_BUILD] [CORE]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
rounds="${2:-5}"
seconds="${3:-12}"
old="${4:-}"
core="${5:-2}"
before_pacing=
if [ "$old" = machine ]; then
  old="$build"
  before_pacing=machine
fi
[ -n "$old" ] && old="$(cd "$old" && pwd)"

bench_in() {  # BUILD: its qz_bench_window, built
  local tree
  tree="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt")"
  if [ ! -f "$tree/bench/bench_window.cpp" ]; then
    sed -n '/^# The window.s wake-ups/,$p' "$here/bench/CMakeLists.txt" >>"$tree/bench/CMakeLists.txt"
  fi
  if ! cmp -s "$here/bench/bench_window.cpp" "$tree/bench/bench_window.cpp"; then
    cp "$here/bench/bench_window.cpp" "$here/bench/resampler_delay.h" "$here/bench/older_trees.h" "$tree/bench/"
  fi
  cmake -S "$tree" -B "$1" >/dev/null
  cmake --build "$1" -j4 --target qz_bench_window >/dev/null
}
bench_in "$build"
[ -n "$old" ] && [ "$old" != "$build" ] && bench_in "$old"

out="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$out"
}
trap cleanup EXIT

# A display, a sound server with nothing but a null sink, and the load.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$out/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$out/display")"
drivers=(dummy)
if command -v pulseaudio >/dev/null; then
  mkdir -p "$out/pulse/home"
  HOME="$out/pulse/home" XDG_RUNTIME_DIR="$out/pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    -L "module-native-protocol-unix socket=$out/pulse/native auth-anonymous=1" -L "module-null-sink sink_name=null" \
    >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -S "$out/pulse/native" ] && break; sleep 0.1; done
  [ -S "$out/pulse/native" ] && drivers=(pulseaudio dummy)
fi
for k in 1 2 3 4; do
  taskset -c $(((core + k) % $(nproc))) yes >/dev/null &
  pids+=($!)
done

# The bare chip's register stream: the intro's own, as far as a run goes.
"$build/intro" --video=headless --clock=virtual --data="$build/demo-data" --time-limit="$seconds" \
  --opl-log="$out/intro.vgm" QZ >/dev/null 2>&1
cmake --build "$build" -j4 --target qz_bare_nuked >/dev/null

for r in $(seq "$rounds"); do
  /usr/bin/time -f '%U %S %e' -o "$out/t" taskset -c "$core" "$build/bench/qz_bare_nuked" "$out/intro.vgm" \
    "$out/bare.raw" "$seconds" >/dev/null 2>&1 || true
  awk '{ printf "%.3f\n", 100 * ($1 + $2) / $3 }' "$out/t" >>"$out/bare"
  for driver in "${drivers[@]}"; do
    for side in after before; do
      tree="$build"
      pacing=
      if [ "$side" = before ]; then
        pacing="$before_pacing"
        [ -n "$old" ] || continue
        tree="$old"
      fi
      echo "round $r: $driver, $side" >&2
      HOME="$out/pulse/home" XDG_RUNTIME_DIR="$out/pulse" PULSE_SERVER="unix:$out/pulse/native" SDL_AUDIODRIVER="$driver" \
        QZ_WINDOW_PACING="$pacing" QZ_WINDOW_REPETITIONS=1 QZ_WINDOW_SECONDS="$seconds" taskset -c "$core" "$tree/bench/qz_bench_window" \
        --benchmark_out="$out/$driver-$side-$r.json" --benchmark_out_format=json >/dev/null 2>&1 || true
    done
  done
done

python3 - "$out" <<'PY'
import glob, json, statistics, sys
from collections import defaultdict

runs = defaultdict(list)  # (driver, side, counter) -> values
for path in glob.glob(sys.argv[1] + "/*.json"):
    driver, side, _ = path.rsplit("/", 1)[1].split("-")
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        for k, v in b.items():
            if k.endswith(("_per_s", "_ms")) and k not in ("real_time", "cpu_time") or k in ("underruns", "drops", "dry_moments", "notes", "cpu_percent"):
                runs[(driver, side, k)].append(v)
bare = [float(x) for x in open(sys.argv[1] + "/bare").read().split()]
for key in list(runs):
    if key[2] == "cpu_percent":
        runs[(key[0], key[1], "cpu_x_bare_chip")] = [v / statistics.median(bare) for v in runs[key]]

def cell(key):
    v = runs.get(key)
    if not v:
        return "-"
    return f"{statistics.median(v):.4g} ({min(v):.4g}..{max(v):.4g})"

print(f"bare chip: {statistics.median(bare):.3g}% of a core ({min(bare):.3g}..{max(bare):.3g}), {len(bare)} runs")
counters = ["cpu_percent", "cpu_x_bare_chip", "all_threads_wakeups_per_s", "main_thread_wakeups_per_s", "note_latency_median_ms", "note_latency_max_ms",
            "underruns", "dry_moments", "drops", "first_frame_late_ms", "notes"]
for driver in sorted({d for d, _, _ in runs}):
    n = len(runs.get((driver, "after", "notes"), []))
    print(f"{driver} (median (min..max) of {n} runs a side, 4 busy cores beside)")
    print(f"  {'figure':30} {'before':28} {'after':28}")
    for c in counters:
        print(f"  {c:30} {cell((driver, 'before', c)):28} {cell((driver, 'after', c)):28}")
PY
