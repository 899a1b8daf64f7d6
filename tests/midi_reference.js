// Reads a Standard MIDI File with the npm package midi-file (not ours) and
// prints what the sequencer's results are checked against: note-ons with a
// velocity, per channel, and the length in seconds along the tempo map.
// Until its first Set Tempo a song plays one tick per BIOS timer tick
// (65536 / 1193182 s), as the sequencer does.
const fs = require('fs');
const { parseMidi } = require('midi-file');

const midi = parseMidi(fs.readFileSync(process.argv[2]));
const perChannel = new Array(16).fill(0);
const tempoAt = [];  // [tick, microseconds per quarter]
let lastTick = 0;
for (const track of midi.tracks) {
  let tick = 0;
  for (const e of track) {
    tick += e.deltaTime;
    if (e.type === 'noteOn' && e.velocity > 0 && e.noteNumber < 96) perChannel[e.channel]++;
    if (e.type === 'setTempo') tempoAt.push([tick, e.microsecondsPerBeat]);
    if (e.type === 'endOfTrack') break;
  }
  lastTick = Math.max(lastTick, tick);
}
tempoAt.sort((a, b) => a[0] - b[0]);
let seconds = 0, from = 0, tempo = null;
const secondsPerTick = () => (tempo === null ? 65536 / 1193182 : tempo / 1e6 / midi.header.ticksPerBeat);
for (const [at, t] of tempoAt) {
  if (at >= lastTick) break;
  seconds += (at - from) * secondsPerTick();
  from = at;
  tempo = t;
}
seconds += (lastTick - from) * secondsPerTick();
console.log(JSON.stringify({ noteOns: perChannel, ticks: lastTick, seconds }));
