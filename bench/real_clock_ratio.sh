#!/usr/bin/env bash
# The real clock's cost, headless, writing a 48 kHz WAV, against the bare
# chip (bench/bare_nuked.cpp on the same register stream, written by the
# intro's own --opl-log): both pinned to one core, in turns, ROUNDS times;
# prints each side's CPU (user + system, percent of the wall time) and the
# ratio of each pair: median and min..max. OLD_BUILD (optional) is a second
# build of the intro, run in the same turns.
#
#   bench/real_clock_ratio.sh BUILD [ROUNDS] [SECONDS] [CORE] [OLD_BUILD]
set -euo pipefail
build="$(cd "$1" && pwd)"
rounds="${2:-7}"
seconds="${3:-20}"
core="${4:-2}"
old="${5:-}"
[ -n "$old" ] && old="$(cd "$old" && pwd)"
data="$build/demo-data"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

"$build/intro" --video=headless --clock=virtual --data="$data" --time-limit="$seconds" --opl-log="$out/intro.vgm" QZ \
  >/dev/null 2>&1

cpu() {  # NAME COMMAND...: the command's CPU percent of its wall time, appended to NAME
  local name="$1"
  shift
  /usr/bin/time -f '%U %S %e' -o "$out/t" taskset -c "$core" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.3f\n", 100 * ($1 + $2) / $3 }' "$out/t" >>"$out/$name"
}
run_intro() {  # BUILD
  cpu "$2" "$1/intro" --video=headless --clock=real --data="$data" --time-limit="$seconds" \
    --audio=wav:"$out/run.wav" QZ
}
for r in $(seq "$rounds"); do
  cpu bare "$build/bench/qz_bare_nuked" "$out/intro.vgm" "$out/bare.raw" "$seconds"
  run_intro "$build" after
  [ -n "$old" ] && run_intro "$old" before
done

summary() {  # FILE: median min..max
  sort -g "$1" | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
    printf "%.3f (%.3f..%.3f)", m, v[1], v[NR] }'
}
ratio() {  # SIDE: each round's SIDE over its bare
  paste "$out/$1" "$out/bare" | awk '{ printf "%.4f\n", $1 / $2 }' >"$out/$1.ratio"
  summary "$out/$1.ratio"
}
echo "bare Nuked, CPU %:        $(summary "$out/bare")"
echo "headless WAV, CPU %:      $(summary "$out/after")   over bare: $(ratio after)"
if [ -n "$old" ]; then
  echo "before: headless WAV, %:  $(summary "$out/before")   over bare: $(ratio before)"
fi
