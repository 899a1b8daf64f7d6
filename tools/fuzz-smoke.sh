#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan and UBSan, the libraries
# instrumented for coverage) in build-fuzz/ and runs every target for a
# fixed time on its committed corpus (fuzz/corpus/TARGET), several at once.
# A finding fails the run, printed with the target's name, the input in
# base64 and the sanitizer's report.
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
seconds="${QZ_FUZZ_SECONDS:-25}"
jobs="${QZ_FUZZ_JOBS:-$(nproc)}"

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_FUZZ=ON -DQZ_SANITIZE=ON \
  -DQZ_BUILD_TESTS=OFF -DQZ_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets >"$build/fuzz-build.log" 2>&1 ||
  { cat "$build/fuzz-build.log"; exit 1; }

read -r -a targets <<<"${QZ_FUZZ_TARGETS:-$(tr ';' ' ' <"$build/fuzz/targets.txt")}"
run="$build/fuzz-run"
rm -rf "$run"

dictionary() {
  case "$1" in
    song | audio | midi) echo song ;;
    palette) echo pcx ;;
    *) echo "$1" ;;
  esac
}

fuzz_one() {
  local t="$1" dir="$run/$1"
  mkdir -p "$dir/corpus" "$dir/found"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1
              -artifact_prefix="$dir/found/")
  local dict="$here/fuzz/dict/$(dictionary "$t").dict"
  [ -f "$dict" ] && args+=(-dict="$dict")
  cd "$dir"
  UBSAN_OPTIONS=print_stacktrace=1 "$build/fuzz/fuzz_$t" "${args[@]}" "$dir/corpus" "$here/fuzz/corpus/$t" \
    >"$dir/log" 2>&1 || echo $? >"$dir/failed"
}

echo "fuzz: ${#targets[@]} targets, ${seconds} s each, ${jobs} at once"
for t in "${targets[@]}"; do
  [ -x "$build/fuzz/fuzz_$t" ] || { echo "fuzz: no target $t" >&2; exit 2; }
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$t" &
done
wait

bad=0
printf '%-13s %12s %7s %7s\n' target executions cov ft
for t in "${targets[@]}"; do
  log="$run/$t/log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  read -r cov ft < <(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 | awk '{print $2, $4}') || true
  printf '%-13s %12s %7s %7s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}"
  found=("$run/$t/found/"*)
  if [ -e "${found[0]}" ] || [ -e "$run/$t/failed" ]; then
    bad=1
    {
      echo "fuzz: FINDING in fuzz_$t"
      sed -n '/runtime error\|terminate called\|ERROR\|ALARM\|Slowest unit/,/^SUMMARY/p' "$log" | head -60
      for f in "${found[@]}"; do
        [ -e "$f" ] || continue
        echo "reproducer $(basename "$f") ($(stat -c %s "$f") bytes), base64:"
        base64 -w 76 "$f"
        echo "to replay: base64 -d > input <<'EOF' ... EOF; $build/fuzz/fuzz_$t input"
      done
    } >&2
  fi
done
exit "$bad"
