#!/usr/bin/env bash
# What a recording of the whole intro costs on two cores: for each of .mkv,
# .mp4 and .webm at the default size, the intro recorded headless (virtual
# clock, no key) pinned to CORES, ROUNDS times in turns with OLD_BUILD when
# one is given; prints the speed (the run's machine time over the wall
# time) and the peak memory (max RSS), median and min..max, the file's
# size, and whether two runs of one build made the same bytes. With
# QUALITY=1 also PSNR and SSIM of each lossy file against the lossless
# .mkv of the same build (frame by frame in RGB, ffmpeg's psnr and ssim).
#
#   bench/recording_cost.sh BUILD [ROUNDS] [CORES] [OLD_BUILD]
set -euo pipefail
build="$(cd "$1" && pwd)"
rounds="${2:-5}"
cores="${3:-2,3}"
old="${4:-}"
[ -n "$old" ] && old="$(cd "$old" && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
sides=(after)
[ -n "$old" ] && sides+=(before)
dir_of() { [ "$1" = after ] && echo "$build" || echo "$old"; }

record() {  # SIDE EXT ROUND
  local b file
  b="$(dir_of "$1")"
  file="$out/$1-$3.$2"
  /usr/bin/time -f '%e %M' -o "$out/t" taskset -c "$cores" "$b/intro" --video=headless --clock=virtual \
    --data="$b/demo-data" --record="$file" QZ >/dev/null 2>&1
  echo "$(cat "$out/t") $(stat -c %s "$file")" >>"$out/$1.$2"
  # The first two files are kept to compare; the rest go.
  [ "$3" -gt 2 ] && rm -f "$file"
  return 0
}

for r in $(seq "$rounds"); do
  for ext in mkv mp4 webm; do
    for side in "${sides[@]}"; do record "$side" "$ext" "$r"; done
  done
done

# The run's machine time: the recording's own length.
length="$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$out/after-1.mkv")"
summary() {  # FILE COLUMN SCALE: median (min..max) of COLUMN times SCALE
  awk -v c="$2" -v s="$3" '{ print $c * s }' "$1" | sort -g | awk '
    { v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%.2f (%.2f..%.2f)", m, v[1], v[NR] }'
}
quality() {  # FILE REFERENCE
  local f="settb=1/70,setpts=N,scale=in_range=auto:out_range=full,format=gbrp"
  ffmpeg -nostdin -i "$1" -i "$2" -lavfi "[0:v]$f[a];[1:v]$f[b];[a]split[a1][a2];[b]split[b1][b2];[a1][b1]psnr;[a2][b2]ssim" \
    -f null - 2>&1 | sed -nE 's/.*Parsed_psnr.*average:([0-9.]+).*/PSNR \1 dB/p; s/.*Parsed_ssim.*All:([0-9.]+).*/SSIM \1/p' |
    tr '\n' ' '
}
echo "intro, ${length} s of machine time, on cores $cores, $rounds rounds in turns"
for ext in mkv mp4 webm; do
  for side in "${sides[@]}"; do
    speed="$(awk -v l="$length" '{ print l / $1 }' "$out/$side.$ext" >"$out/speed" && summary "$out/speed" 1 1)"
    same="n/a (one round)"
    if [ "$rounds" -ge 2 ]; then
      same=different
      cmp -s "$out/$side-1.$ext" "$out/$side-2.$ext" && same=same
    fi
    line="$(printf '%-5s %-6s speed %sx  max RSS %s MB  %s bytes  two runs: %s' "$ext" "$side" "$speed" \
      "$(summary "$out/$side.$ext" 2 0.0009765625)" "$(head -1 "$out/$side.$ext" | cut -d' ' -f3)" "$same")"
    if [ "${QUALITY:-0}" = 1 ] && [ "$ext" != mkv ]; then
      line="$line  $(quality "$out/$side-1.$ext" "$out/$side-1.mkv")"
    fi
    echo "$line"
  done
done
