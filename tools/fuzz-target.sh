#!/usr/bin/env bash
# Runs one libFuzzer target of BUILD_DIR (a build with -DQZ_FUZZ=ON) for
# QZ_FUZZ_SECONDS (default 25) on its committed corpus (fuzz/corpus/TARGET)
# and what earlier runs found (BUILD_DIR/fuzz-run/TARGET/corpus). CTest
# runs it, a test a target; tools/fuzz-smoke.sh builds and runs them all.
# A finding fails it, printed with the sanitizer's report and the input in
# base64.
#   tools/fuzz-target.sh BUILD_DIR TARGET
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: fuzz-target.sh BUILD_DIR TARGET}" && pwd)"
t="${2:?usage: fuzz-target.sh BUILD_DIR TARGET}"
seconds="${QZ_FUZZ_SECONDS:-25}"
exe="$build/fuzz/fuzz_$t"
[ -x "$exe" ] || { echo "fuzz: no target $t" >&2; exit 2; }

case "$t" in
  song | audio | midi) dict=song ;;
  palette) dict=pcx ;;
  *) dict="$t" ;;
esac
dir="$build/fuzz-run/$t"
rm -rf "$dir/found" "$dir/log"
mkdir -p "$dir/corpus" "$dir/found"
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 -print_final_stats=1
      -artifact_prefix="$dir/found/")
[ -f "$here/fuzz/dict/$dict.dict" ] && args+=(-dict="$here/fuzz/dict/$dict.dict")
status=0
(cd "$dir" && UBSAN_OPTIONS=print_stacktrace=1 "$exe" "${args[@]}" "$dir/corpus" "$here/fuzz/corpus/$t" >"$dir/log" 2>&1) ||
  status=$?

execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
read -r cov ft < <(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$dir/log" | tail -1 | awk '{print $2, $4}') || true
echo "fuzz_$t: ${execs:-?} executions in ${seconds} s, cov ${cov:-?}, ft ${ft:-?}"
found=("$dir/found/"*)
[ $status = 0 ] && [ ! -e "${found[0]}" ] && exit 0
echo "fuzz: FINDING in fuzz_$t (status $status)"
sed -n '/runtime error\|terminate called\|ERROR\|ALARM\|Slowest unit/,/^SUMMARY/p' "$dir/log" | head -60
for f in "${found[@]}"; do
  [ -e "$f" ] || continue
  echo "reproducer $(basename "$f") ($(stat -c %s "$f") bytes), base64:"
  base64 -w 76 "$f"
  echo "to replay: base64 -d > input <<'EOF' ... EOF; $exe input"
done
exit 1
