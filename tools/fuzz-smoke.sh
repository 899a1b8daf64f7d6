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

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_FUZZ=ON -DQZ_SANITIZE=ON \
  -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets >"$build/fuzz-build.log" 2>&1 ||
  { cat "$build/fuzz-build.log"; exit 1; }
filter=()
if [ -n "${QZ_FUZZ_TARGETS:-}" ]; then
  filter=(-R "^Fuzz\.($(echo "$QZ_FUZZ_TARGETS" | tr ' ' '|'))\$")
fi
echo "fuzz: ${QZ_FUZZ_SECONDS:-25} s a target, $jobs at once"
ctest --test-dir "$build" -L fuzz "${filter[@]}" -j"$jobs" --output-on-failure --timeout 0
