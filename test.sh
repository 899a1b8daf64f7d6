#!/usr/bin/env bash
# Sets up, builds and runs the tests (CTest) in build/; then the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer (in
# build-sanitize/), the browser build and its test, the Windows build
# (./windows.sh, in build-win/) and its tests under Wine (its own CTest),
# and the fuzz smoke run (tools/fuzz-smoke.sh, in build-fuzz/). The
# configurations are CMakePresets.json's; this script only runs them in
# turn. Every stage runs; the last lines say how each went, and the status
# is 1 when one failed.
#   QZ_SANITIZE=1 ./test.sh     the sanitizer tests only
#   QZ_SKIP_SANITIZE=1          without the sanitizer tests
#   QZ_SKIP_WEB=1               without the browser build and its test
#   QZ_SKIP_WINDOWS=1           without the Windows build and its test under Wine
#   QZ_SKIP_FUZZ=1              without the fuzz smoke run
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cd "$here"   # where the presets are
"$here/tools/setup-debian.sh" test || exit 1

summary=()
failed=0
# stage NAME SKIP_VARIABLE COMMAND...: runs COMMAND unless $SKIP_VARIABLE is 1.
stage() {
  local name="$1" skip="$2" start=$SECONDS
  shift 2
  if [ -n "$skip" ] && [ "${!skip:-0}" = 1 ]; then
    summary+=("$(printf '%-10s skipped (%s=1)' "$name" "$skip")")
    return
  fi
  echo "test: $name..."
  if "$@"; then
    summary+=("$(printf '%-10s passed in %d s' "$name" $((SECONDS - start)))")
  else
    summary+=("$(printf '%-10s FAILED after %d s' "$name" $((SECONDS - start)))")
    failed=1
  fi
}

# A MIDI reader we did not write, to check the sequencer against (npm's
# midi-file, on Debian's freedoom songs). Here the check must run: without
# it it fails rather than skips (QZ_REQUIRE_FOREIGN=1).
npm_tools() {  # NPM_DIR PACKAGE@VERSION...
  local dir="$1"
  shift
  for p in "$@"; do
    [ -d "$dir/node_modules/${p%@*}" ] && continue
    npm install --silent --no-audit --no-fund --prefix "$dir" "$@" >/dev/null 2>&1 ||
      echo "test: could not install $* from npm"
    return
  done
}

# The build's own lines go to BUILD_DIR/build.log; its warnings (there
# should be none) and, when it fails, its end are shown.
build_quietly() {  # PRESET BUILD_DIR
  local status=0
  cmake --build --preset "$1" -j"$(nproc)" >"$2/build.log" 2>&1 || status=$?
  grep -A3 'warning:' "$2/build.log" || true
  [ $status = 0 ] || tail -40 "$2/build.log"
  return $status
}

run_tests() {  # PRESET BUILD_DIR
  cmake --preset "$1" >/dev/null &&
    build_quietly "$1" "$2" &&
    npm_tools "$2/npm" midi-file@1.2.4 &&
    QZ_REQUIRE_FOREIGN=1 ctest --preset "$1" -j"$(nproc)"
}

# The browser build and its test in a real browser (Debian's chromium driven
# by npm's puppeteer-core, which downloads no browser; axe-core for the
# accessibility check).
web_tests() {
  QZ_SKIP_SETUP=1 "$here/web.sh" &&
    npm_tools "$here/build/npm" puppeteer-core@24.43.1 axe-core@4.14.1 &&
    NODE_PATH="$here/build/npm/node_modules" node --test "$here/tests/web/"
}

# The Windows build, cross-built with MinGW-w64 (its libraries from
# Debian's sources, cached outside the clone), and its zip tested under Wine.
windows_tests() {
  QZ_SKIP_SETUP=1 "$here/windows.sh" && ctest --preset windows -j"$(nproc)"
}

if [ "${QZ_SANITIZE:-0}" = 1 ]; then
  stage sanitizer "" run_tests sanitize "$here/build-sanitize"
else
  stage native "" run_tests native "$here/build"
  stage sanitizer QZ_SKIP_SANITIZE run_tests sanitize "$here/build-sanitize"
  stage browser QZ_SKIP_WEB web_tests
  stage windows QZ_SKIP_WINDOWS windows_tests
  stage fuzz QZ_SKIP_FUZZ "$here/tools/fuzz-smoke.sh"
fi
echo
for line in "${summary[@]}"; do echo "test: $line"; done
exit $failed
