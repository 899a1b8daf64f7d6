#!/usr/bin/env bash
# The outputs users see, byte for byte: hash logs (of the Korean original
# and of the English edition), WAVs (each emulator) and the three
# recordings of both programs on the demo data with a fixed key script,
# against the checksums in tests/reference/outputs.sha256. Each run (its
# output and what it printed) is one check; CTest runs each as a test.
#   tools/check-identity.sh BUILD_DIR --list       the runs' names
#   tools/check-identity.sh BUILD_DIR [RUN...]     compare those runs (all without one)
#   tools/check-identity.sh BUILD_DIR --update     run all and write the checksums anew
# A change that alters these on purpose updates the checksums in a commit
# of its own that names the change.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: check-identity.sh BUILD_DIR [--list|--update|RUN...]}" && pwd)"
shift
ref="$here/tests/reference/outputs.sha256"
data="$build/demo-data"

# The intro on to its title and a key there; the ending through the crawl,
# the closing picture and its fade. The English edition's runs show its
# texts whole: the prologue to its last lines, the ending's whole crawl.
intro_keys='3 tap space; 9 tap space; 40 tap space; 70 tap space; 75 tap enter'
ending_keys='20 tap esc; 30 tap space; 34 tap esc'
declare -A keys=([intro]="$intro_keys" [ending]="$ending_keys" [intro-esc]='5 tap esc'
                 [intro-en-hash]='54 tap esc' [ending-en-hash]='100 tap space; 103 tap esc')

all_runs() {
  for p in intro ending; do
    for kind in hash en-hash nuked mame woody ken none mkv mp4 webm; do echo "$p-$kind"; done
  done
  echo intro-esc  # ESC in the prologue: the credits in text mode, on standard output
}

# What run NAME is: its program, options and the files it leaves.
recipe() {
  program="${1%%-*}"
  local kind="${1#*-}"
  case "$kind" in
    # The Korean original asked for by name draws what the default draws;
    # the English edition has hash logs of its own.
    hash) args=(--language=ko --hash-log="$program.hashes") files=("$program.hashes") ;;
    en-hash) args=(--language=en --hash-log="$program-en.hashes") files=("$program-en.hashes") ;;
    esc) args=(--hash-log="$1.hashes") files=("$1.hashes") ;;
    nuked | mame | woody | ken | none) args=(--opl="$kind" --audio=wav:"$1.wav") files=("$1.wav") ;;
    mkv | mp4 | webm) args=(--record="$program.$kind" --record-size=640x480) files=("$program.$kind") ;;
    *) echo "check-identity: no run $1 (--list names them)" >&2; return 2 ;;
  esac
  files+=("$1.stdout")
}

# Runs NAME in its own folder under $2 and prints the checksums of its files.
run() {
  local name="$1" dir="$2/$1" program args files
  recipe "$name" || return
  mkdir -p "$dir"
  (cd "$dir" && "$build/$program" --video=headless --clock=virtual --data="$data" --time-limit=120 \
     --keys="${keys[$name]:-${keys[$program]}}" "${args[@]}" QZ >"$name.stdout" 2>"$name.stderr") || {
    echo "check-identity: $name failed: $(head -c 300 "$dir/$name.stderr")" >&2
    return 1
  }
  (cd "$dir" && sha256sum -- "${files[@]}")
}

case "${1:-}" in
  --list) all_runs; exit 0 ;;
esac
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
update=0
runs=("$@")
if [ "${1:-}" = --update ]; then update=1 runs=(); fi
[ ${#runs[@]} -gt 0 ] || mapfile -t runs < <(all_runs)

pids=()
for name in "${runs[@]}"; do
  run "$name" "$out" >"$out/$name.sums" & pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
[ "$status" = 0 ] || exit "$status"
for name in "${runs[@]}"; do cat "$out/$name.sums"; done | LC_ALL=C sort -k2 >"$out/sums"

if [ $update = 1 ]; then
  cp "$out/sums" "$ref"
  echo "check-identity: wrote $(wc -l <"$ref") checksums to $ref"
  exit 0
fi
# The reference's lines for these files, in the same order.
awk 'NR == FNR { want[$2] = 1; next } want[$2]' "$out/sums" "$ref" >"$out/expected"
if ! diff -u "$out/expected" "$out/sums"; then
  echo "check-identity: ${runs[*]}: outputs differ from tests/reference/outputs.sha256" >&2
  exit 1
fi
echo "check-identity: $(wc -l <"$out/sums") outputs byte-identical"
