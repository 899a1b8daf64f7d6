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
exec "$here/build/intro" "${args[@]}" QZ
