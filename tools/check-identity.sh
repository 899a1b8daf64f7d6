#!/usr/bin/env bash
# The outputs users see, byte for byte: hash logs (of the Korean original
# and of the English edition), WAVs (each emulator) and the three
# recordings of both programs on the demo data with a fixed key script,
# against the checksums in tests/reference/outputs.sha256.
#   tools/check-identity.sh BUILD_DIR            compare
#   tools/check-identity.sh BUILD_DIR --update   write the checksums anew
# A change that alters these on purpose updates the checksums in a commit
# of its own that names the change.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: check-identity.sh BUILD_DIR [--update]}" && pwd)"
ref="$here/tests/reference/outputs.sha256"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
data="$build/demo-data"

# The intro on to its title and a key there; the ending through the crawl,
# the closing picture and its fade. The English edition's runs show its
# texts whole: the prologue to its last lines, the ending's whole crawl.
intro_keys='3 tap space; 9 tap space; 40 tap space; 70 tap space; 75 tap enter'
ending_keys='20 tap esc; 30 tap space; 34 tap esc'
declare -A keys=([intro]="$intro_keys" [ending]="$ending_keys" [intro-esc]='5 tap esc'
                 [intro-en-hash]='54 tap esc' [ending-en-hash]='100 tap space; 103 tap esc')

run() {  # PROGRAM NAME OPTIONS...
  local program="$1" name="$2" script="${keys[$2]:-${keys[$1]}}"
  shift 2
  (cd "$out" && "$build/$program" --video=headless --clock=virtual --data="$data" --time-limit=120 \
     --keys="$script" "$@" QZ >"$out/$name.stdout" 2>"$out/$name.stderr") || {
    echo "check-identity: $program $* failed: $(head -c 300 "$out/$name.stderr")" >&2
    return 1
  }
}

pids=()
for p in intro ending; do
  # The Korean original asked for by name draws what the default draws;
  # the English edition has hash logs of its own.
  run "$p" "$p-hash" --language=ko --hash-log="$out/$p.hashes" & pids+=($!)
  run "$p" "$p-en-hash" --language=en --hash-log="$out/$p-en.hashes" & pids+=($!)
  for opl in nuked mame woody ken none; do
    run "$p" "$p-$opl" --opl=$opl --audio=wav:"$out/$p-$opl.wav" & pids+=($!)
  done
  for ext in mkv mp4 webm; do
    run "$p" "$p-$ext" --record="$out/$p.$ext" --record-size=640x480 & pids+=($!)
  done
done
# ESC in the prologue: the credits in text mode, on standard output.
run intro intro-esc --hash-log="$out/intro-esc.hashes" & pids+=($!)
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
[ "$status" = 0 ] || exit 1

(cd "$out" && sha256sum -- *.hashes *.wav *.mkv *.mp4 *.webm *.stdout | LC_ALL=C sort -k2) >"$out/sums"
if [ "${2:-}" = --update ]; then
  cp "$out/sums" "$ref"
  echo "check-identity: wrote $(wc -l <"$ref") checksums to $ref"
  exit 0
fi
if ! diff -u "$ref" "$out/sums"; then
  echo "check-identity: outputs differ from tests/reference/outputs.sha256" >&2
  exit 1
fi
echo "check-identity: $(wc -l <"$ref") outputs byte-identical"
