#!/usr/bin/env bash
# Sets up, builds and runs the tests; then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (in build-sanitize/), the
# browser build and its test, the Windows build (./windows.sh, in
# build-win/) and its tests under Wine (its CTest: the in-process suite and
# the zip's checks, tests/windows/), and the fuzz
# smoke run (tools/fuzz-smoke.sh, in build-fuzz/).
#   QZ_SANITIZE=1 ./test.sh     the sanitizer tests only
#   QZ_SKIP_SANITIZE=1          without the sanitizer tests
#   QZ_SKIP_WEB=1               without the browser build and its test
#   QZ_SKIP_WINDOWS=1           without the Windows build and its test under Wine
#   QZ_SKIP_FUZZ=1              without the fuzz smoke run
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/tools/setup-debian.sh" test

run_tests() {  # BUILD_DIR CMAKE_FLAGS...
  local build="$1"
  shift
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_BUILD_TESTS=ON "$@" >/dev/null
  cmake --build "$build" -j"$(nproc)"
  # A MIDI reader we did not write, to check the sequencer against (npm's
  # midi-file, on Debian's freedoom songs). Here the check must run: without
  # them it fails rather than skips (QZ_REQUIRE_FOREIGN=1).
  if [ ! -d "$build/npm/node_modules/midi-file" ]; then
    npm install --silent --no-audit --no-fund --prefix "$build/npm" midi-file@1.2.4 >/dev/null 2>&1 ||
      echo "test: could not install midi-file from npm; the check against it will fail"
  fi
  QZ_REQUIRE_FOREIGN=1 ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
}
sanitized=(-DQZ_SANITIZE=ON -DQZ_BUILD_BENCH=OFF)

if [ "${QZ_SANITIZE:-0}" = 1 ]; then
  run_tests "$here/build-sanitize" "${sanitized[@]}"
  echo "test: the sanitizer run leaves the browser build and the fuzz smoke run out"
  exit
fi
run_tests "$here/build" -DQZ_BUILD_BENCH=ON

if [ "${QZ_SKIP_SANITIZE:-0}" = 1 ]; then
  echo "test: QZ_SKIP_SANITIZE=1: the sanitizer tests are skipped"
else
  run_tests "$here/build-sanitize" "${sanitized[@]}"
fi

# The browser build and its test in a real browser (Debian's chromium driven
# by npm's puppeteer-core, which downloads no browser).
if [ "${QZ_SKIP_WEB:-0}" = 1 ]; then
  echo "test: QZ_SKIP_WEB=1: the browser build and its test are skipped"
else
  start=$SECONDS
  QZ_SKIP_SETUP=1 "$here/web.sh"
  npm_dir="$here/build/npm"
  if [ ! -d "$npm_dir/node_modules/puppeteer-core" ] || [ ! -d "$npm_dir/node_modules/axe-core" ]; then
    npm install --silent --no-audit --no-fund --prefix "$npm_dir" puppeteer-core@24.43.1 axe-core@4.14.1 >/dev/null
  fi
  NODE_PATH="$npm_dir/node_modules" node --test "$here/tests/web/"
  echo "test: the browser build and its test took $((SECONDS - start)) s"
fi

# The Windows build, cross-built with MinGW-w64 (its libraries from
# Debian's sources, cached outside the clone), and its zip tested under Wine.
if [ "${QZ_SKIP_WINDOWS:-0}" = 1 ]; then
  echo "test: QZ_SKIP_WINDOWS=1: the Windows build and its test are skipped"
else
  start=$SECONDS
  QZ_SKIP_SETUP=1 "$here/windows.sh"
  ctest --test-dir "$here/build-win" --output-on-failure -j"$(nproc)"
  echo "test: the Windows build and its test took $((SECONDS - start)) s"
fi

if [ "${QZ_SKIP_FUZZ:-0}" = 1 ]; then
  echo "test: QZ_SKIP_FUZZ=1: the fuzz smoke run is skipped"
else
  start=$SECONDS
  "$here/tools/fuzz-smoke.sh"
  echo "test: the fuzz smoke run took $((SECONDS - start)) s"
fi
