#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan, the libraries
# instrumented for coverage) in build-fuzz/ and runs every target for a
# fixed time on its committed corpus, several at once: a CTest test a
# target (tools/fuzz-target.sh), so a finding fails its own test.
#
#   tools/fuzz-smoke.sh                         25 s a target (what ./test.sh runs)
#   QZ_FUZZ_SECONDS=600 tools/fuzz-smoke.sh     a longer run
#   QZ_FUZZ_TARGETS="song audio" ...            only these targets
#   QZ_FUZZ_JOBS=4 ...                          targets at once (default: the cores)
#
# What each run found that is new stays in build-fuzz/fuzz-run/TARGET/corpus.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-fuzz"
jobs="${QZ_FUZZ_JOBS:-$(nproc)}"

cd "$here"   # the configuration is CMakePresets.json's `fuzz`
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" >"$build/fuzz-build.log" 2>&1 ||
  { cat "$build/fuzz-build.log"; exit 1; }
filter=()
if [ -n "${QZ_FUZZ_TARGETS:-}" ]; then
  filter=(-R "^Fuzz\.($(echo "$QZ_FUZZ_TARGETS" | tr ' ' '|'))\$")
fi
echo "fuzz: ${QZ_FUZZ_SECONDS:-25} s a target, $jobs at once"
ctest --preset fuzz "${filter[@]}" -j"$jobs" --timeout 0
