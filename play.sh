#!/usr/bin/env bash
# Sets up, builds and plays the intro on the demo data, or on your own
# files with ./play.sh --data=/path/to/your/files. Further arguments are
# port options of intro (./build/intro --help lists them).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/setup-debian.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j"$(nproc)" --target intro ending demo_data >/dev/null
args=("$@")
case " $* " in
  *" --data="*) ;;
  *) args=(--data="$here/build/demo-data" "${args[@]}") ;;
esac
# Without a display the run goes on headless and its frames land here.
exec "$here/build/intro" --frames="$here/build/frames" "${args[@]}" QZ
