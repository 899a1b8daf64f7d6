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
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}" >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target intro ending qztool demo_data >/dev/null
args=("$@")
case " $* " in
  *" --data"*) ;;
  *) args=(--data="$here/build/demo-data" "${args[@]}") ;;
esac
# Where intro finds neither a display nor a sound device it ends at once
# and says so; the intro is then recorded to a video file instead.
said="$(mktemp)"
trap 'rm -f "$said"' EXIT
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
