#!/usr/bin/env bash
# Sets up, builds and plays the intro on the demo data, or on your own
# files with ./play.sh --data=/path/to/your/files. Further arguments are
# port options of intro (./build/intro --help lists them). Also builds
# ending and qztool.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/setup-debian.sh" play
flags=()
# A first build here needs nothing of the tests; ./test.sh turns them on.
[ -f "$here/build/CMakeCache.txt" ] || flags=(-DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCH=OFF)
said="$(mktemp)"
trap 'rm -f "$said"' EXIT
# The build says how far it is: on a terminal one line kept up to date,
# else a line at each quarter; on a failure its last lines.
echo "play.sh: building intro, ending, qztool and the demo data in build/ (the first time takes a minute or two)" >&2
progress() {
  local line pct shown=-1
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$said"
    [[ "$line" =~ ^\[\ *([0-9]+)%\] ]] || continue
    pct=${BASH_REMATCH[1]}
    if [ -t 2 ]; then
      printf '\rplay.sh: built %3d%%' "$pct" >&2
    elif [ $((pct / 25)) -gt "$shown" ]; then
      shown=$((pct / 25))
      echo "play.sh: built $pct%" >&2
    fi
  done
  if [ -t 2 ]; then echo >&2; fi
}
if ! { cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" &&
       cmake --build "$here/build" -j"$(nproc)" --target intro ending qztool demo_data; } 2>&1 | progress; then
  echo "play.sh: the build failed; its last lines:" >&2
  tail -n 30 "$said" >&2
  exit 1
fi
: >"$said"
args=("$@")
case " $* " in
  *" --data"*) ;;
  *) args=(--data="$here/build/demo-data" "${args[@]}") ;;
esac
# Where intro finds neither a display nor a sound device it ends at once
# and says so; the intro is then recorded to a video file instead.
status=0
"$here/build/intro" "${args[@]}" QZ 2> >(tee "$said" >&2) || status=$?
wait  # for tee
if [ $status -eq 1 ] && grep -q "nothing to see or hear" "$said"; then
  video="$here/build/intro.mp4"
  echo "play.sh: recording the intro to $video instead..." >&2
  status=0
  "$here/build/intro" "${args[@]}" --video=headless --record="$video" QZ || status=$?
  [ $status -eq 0 ] && echo "play.sh: the intro is in $video (a video player shows it)" >&2
fi
exit $status
