#!/usr/bin/env bash
# The demo kit's songs on FM (Nuked), each rendered whole to a WAV and
# measured with ffmpeg's EBU R128 meter: integrated loudness (LUFS) and
# true peak, and the spread between the loudest and the quietest.
#   bench/song_loudness.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
kit="$build/demo-data"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
printf "%-6s %-10s %8s %8s\n" entry song LUFS "peak dB"
for entry in 10 11 12 13 14; do
  wav="$out/song$entry.wav"
  "$build/qztool" song render --opl=nuked "$kit/QZ.MUS" "$entry" "$wav" >/dev/null
  ffmpeg -nostdin -hide_banner -i "$wav" -af ebur128=peak=true -f null - 2>"$out/meter"
  lufs=$(awk '/Integrated loudness:/ {f = 1} f && /I:/ {print $2; exit}' "$out/meter")
  peak=$(awk '/True peak:/ {f = 1} f && /Peak:/ {print $2; exit}' "$out/meter")
  name=$(sed -n "s/^# Entry $entry: \([^.,;]*\).*/\1/p" "$(dirname "$0")"/../assets/demo_kit/songs/*.score | head -1)
  printf "%-6s %-10s %8s %8s\n" "$entry" "${name:0:10}" "$lufs" "$peak"
  echo "$lufs" >>"$out/all"
done
sort -g "$out/all" | awk '{ v[NR] = $1 } END { printf "spread: %.1f LU\n", v[NR] - v[1] }'
