#!/usr/bin/env bash
# Start-up costs of a build's intro: the shared objects the loader brings in
# (--version, and a headless run), the wall time of --version and the peak
# memory of a 20 s headless run with a hash log and a WAV; medians of N runs.
#   bench/startup.sh BUILD_DIR [N]
set -euo pipefail
build="$(cd "$1" && pwd)"
n="${2:-15}"
intro="$build/intro"
data="$build/demo-data"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
median() { sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; printf "%s (min %s, max %s)", m, a[1], a[NR]}'; }
objects() { LD_DEBUG=files "$intro" "$@" 2>&1 >/dev/null | grep -c 'calling init:' || true; }
echo "shared objects, --version: $(objects --version)"
echo "shared objects, headless run: $(objects --video=headless --data="$data" --time-limit=1 QZ)"
for i in $(seq "$n"); do
  s=$(date +%s%N); "$intro" --version >/dev/null; e=$(date +%s%N)
  echo $(( (e - s) / 1000 ))
done | median | sed 's/^/--version wall time, us: /'; echo
for i in $(seq "$n"); do
  /usr/bin/time -f "%M" "$intro" --video=headless --data="$data" --time-limit=20 \
    --hash-log="$out/h.log" --audio=wav:"$out/s.wav" QZ 2>&1 >/dev/null | tail -n 1
done | median | sed 's/^/peak memory of a 20 s headless run, KB: /'; echo
