#!/usr/bin/env bash
# Every example of README.md that runs intro or ending on the demo data runs
# as written: from a folder whose build/ is the build under test (the
# README's examples start at the top of the tree), headless unless the
# example says so itself, and with a time limit unless it has one (two
# minutes of machine time: the whole intro, the keys of the ending's
# examples). An example marked as a placeholder names files we do not have.
#   readme_examples.sh README BUILD_DIR
set -euo pipefail
readme="$1"
build="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ln -s "$build" "$work/build"
export XDG_CONFIG_HOME="$work/config"  # the example of --write-config writes here

mapfile -t examples < <(awk '/^```sh$/ { on = 1; next } /^```/ { on = 0 } on && /^\.\/build\/(intro|ending) /' "$readme")
if [ "${#examples[@]}" -lt 8 ]; then
  echo "readme: only ${#examples[@]} examples of the programs found in $readme"
  exit 1
fi
failed=0
for example in "${examples[@]}"; do
  case "$example" in
    *placeholder*) echo "readme: a placeholder, not run: $example"; continue ;;
  esac
  command="$(sed 's/[[:space:]]\+#.*$//' <<<"$example")"
  case "$command" in *--video=*) ;; *) command+=" --video=headless" ;; esac
  case "$command" in *--time-limit*) ;; *) command+=" --time-limit=120" ;; esac
  status=0
  (cd "$work" && timeout 300 bash -c "$command") >"$work/out" 2>"$work/err" || status=$?
  if [ $status -eq 0 ]; then
    echo "readme: ran: $command"
  else
    echo "readme: FAILED with status $status: $command"
    sed 's/^/  /' "$work/err"
    failed=1
  fi
done
exit $failed
