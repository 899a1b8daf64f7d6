#!/usr/bin/env bash
# Levels of what a listener hears: every kit song on each emulator and on
# the speaker, and the intro's opening with music on FM and on the speaker.
# One line a render: RMS and peak (dB of full scale), DC offset (% of full
# scale), clipped samples. Spectrograms go next to the WAV files.
#   bench/sound_levels.sh BUILD_DIR OUT_DIR [EXTRA qztool/intro OPTIONS...]
set -euo pipefail
build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
shift 2
kit="$build/demo-data"
songs=$(for i in $("$build/qztool" pack list "$kit/QZ.MUS" | awk '/song/ {print $1}'); do "$build/qztool" song info "$kit/QZ.MUS" $i | grep -q ", 0 notes" || echo $i; done)

# RMS dB, peak dB, DC % and clipped samples of both channels together.
measure() {
  sox "$1" -n stats 2>&1 | awk -v name="$2" '
    /^DC offset/ {dc = $3 < 0 ? -$3 : $3}
    /^Pk lev dB/ {pk = $4}
    /^RMS lev dB/ {rms = $4}
    /^Max level/ {max = $3}
    /^Min level/ {min = $3}
    /^Pk count/ {pkc = $3}
    END {
      clip = (max >= 0.99996 || min <= -0.99996) ? pkc : 0
      printf "%-22s %8s %8s %8.3f %8s\n", name, rms, pk, dc * 100 + 0, clip
    }'
}

printf "%-22s %8s %8s %8s %8s\n" render "RMS dB" "peak dB" "DC %" clipped
for song in $songs; do
  for opl in nuked mame woody ken speaker; do
    wav="$out/song$song-$opl.wav"
    if [ "$opl" = speaker ]; then
      "$build/qztool" song render --speaker "$@" "$kit/QZ.MUS" "$song" "$wav" >/dev/null
    else
      "$build/qztool" song render --opl="$opl" "$@" "$kit/QZ.MUS" "$song" "$wav" >/dev/null
    fi
    sox "$wav" -n remix 1 spectrogram -o "${wav%.wav}.png" 2>/dev/null
    measure "$wav" "song $song $opl"
  done
done

# The intro's first 20 s, music on FM and then on the speaker (QZ.CFG's
# third number).
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$kit"/* "$work"/
for fm in 1 0; do
  echo "1 100 $fm" >"$work/QZ.CFG"
  wav="$out/intro-fm$fm.wav"
  (cd "$work" && "$build/intro" --video=headless --time-limit=20 "$@" --audio=wav:"$wav" QZ >/dev/null 2>&1)
  sox "$wav" -n remix 1 spectrogram -o "${wav%.wav}.png" 2>/dev/null
  measure "$wav" "intro 20 s $([ $fm = 1 ] && echo FM || echo speaker)"
done
