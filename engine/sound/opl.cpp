/*
 * Drives the FM chip through its address and data ports, turning voices, notes, bends and timbres
 * into register writes. The tables here mirror what was last asked of the chip, whose registers
 * cannot be read back, and each change recomputes the whole registers it touches from them. The
 * percussive flag decides which slots belong to which voice, so it must be set before timbres or
 * volumes are sent. opl_init comes first: it sets the port, probes the chip and brings chip and
 * tables into step.
 */
#include "engine/sound/opl.h"

#include <cstring>

#include "engine/sound/pitch_math.h"
#include "pc/pc.h"

std::uint16_t opl_port = 0x388;
// Values 0 to 12 are the timbre in the order opl_send_slot and write_level read them, and value 13
// is the waveform. Value 8 is the attenuation, 0 loudest and 63 quietest; value 12 is zero when
// both slots of a voice sound side by side instead of one modulating the other.
std::uint8_t slot_params[18][14] = {};
std::uint8_t voice_volume[11] = {};
std::uint8_t voice_note[9] = {};
// 14-bit MIDI style: 2000h is no bend.
std::uint16_t voice_bend[9] = {};
std::uint8_t voice_key[9] = {};
// The last byte sent to register B0h + voice, kept so that opl_note_off can drop the key bit
// without disturbing block and frequency.
std::uint8_t voice_b0[9] = {};
std::uint16_t voice_count = 9;
std::uint8_t percussive = 0;
std::uint8_t drum_bits = 0;
std::uint16_t wave_select = 0;
std::uint16_t bend_range = 1;
std::uint8_t am_depth = 0, vibrato_depth = 0, note_select = 0;

// The chip leaves gaps in its register offsets: 6, 7, 14 and 15 belong to no slot.
const std::array<std::uint8_t, 18> slot_offset = {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21};
const std::array<std::uint8_t, 18> slot_is_carrier = {0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1};
const std::array<std::uint8_t, 18> slot_voice_melodic = {0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8, 6, 7, 8};
// Must stay the inverse of voice_slots_percussive: slot 13 belongs to voice 10 here, and voice 10
// lists slot 13 there.
const std::array<std::uint8_t, 18> slot_voice_percussive = {0, 1, 2, 0, 1, 2, 3, 4, 5, 3, 4, 5, 6, 10, 8, 6, 7, 9};
const std::array<std::array<std::uint8_t, 2>, 9> voice_slots_melodic = {
    {{0, 3}, {1, 4}, {2, 5}, {6, 9}, {7, 10}, {8, 11}, {12, 15}, {13, 16}, {14, 17}}};
// 255 marks a drum that has one slot only; test for it before using the second entry.
const std::array<std::array<std::uint8_t, 2>, 11> voice_slots_percussive = {
    {{0, 3}, {1, 4}, {2, 5}, {6, 9}, {7, 10}, {8, 11}, {12, 15}, {16, 255}, {14, 255}, {17, 255}, {13, 255}}};
const std::array<std::uint8_t, 11> drum_bit = {0, 0, 0, 0, 0, 0, 0x10, 0x08, 0x04, 0x02, 0x01};
const std::array<std::uint8_t, 13> default_modulator = {1, 1, 3, 15, 5, 0, 1, 3, 15, 0, 0, 0, 1};
const std::array<std::uint8_t, 13> default_carrier = {0, 1, 1, 15, 7, 0, 2, 4, 0, 0, 0, 1, 0};

namespace {

using Record = std::array<std::uint8_t, 13>;
constexpr Record kBassDrumModulator = {0, 0, 0, 10, 4, 0, 8, 12, 11, 0, 0, 0, 1};
constexpr Record kBassDrumCarrier = {0, 0, 0, 13, 4, 0, 6, 15, 0, 0, 0, 0, 1};
constexpr Record kSnareDrum = {0, 12, 0, 15, 11, 0, 8, 5, 0, 0, 0, 0, 0};
constexpr Record kTomTom = {0, 4, 0, 15, 11, 0, 7, 5, 0, 0, 0, 0, 0};
constexpr Record kCymbal = {0, 1, 0, 15, 11, 0, 5, 5, 0, 0, 0, 0, 0};
constexpr Record kHiHat = {0, 1, 0, 15, 11, 0, 7, 5, 0, 0, 0, 0, 0};

// Halves go away from zero, on both sides.
constexpr long round_nearest(double v) { return v >= 0 ? static_cast<long>(v + 0.5) : -static_cast<long>(-v + 0.5); }

// F-numbers for the sixteenths of each semitone above 32.7032 Hz at the
// chip's 49716 Hz; from F = 1024 on the half, less 1024 (the next block).
constexpr std::array<std::array<std::int16_t, 16>, 12> build_fnum_table() {
  std::array<std::array<std::int16_t, 16>, 12> t{};
  for (int s = 0; s < 12; ++s) {
    for (int f = 0; f < 16; ++f) {
      // Entry [0][0] is 689.75, stored as 690. Entry [9][0] is 55 Hz, F = 1160; that needs more
      // than ten bits, so half of it, 580, is stored as -444. The sign tells opl_set_frequency to
      // go one block up, and the low ten bits of -444 are 580 again.
      const double F = 1048576.0 * 32.7032 * pitch_math::exp2((s + f / 16.0) / 12.0) / 49716.0;
      t[s][f] = static_cast<std::int16_t>(F < 1024 ? round_nearest(F) : round_nearest(F / 2) - 1024);
    }
  }
  // Five entries, all within a hair of a half, lie one above the rounding.
  t[2][12] = 809;
  t[3][11] = 854;
  t[4][3] = 879;
  t[4][8] = 895;
  t[8][8] = -460;
  return t;
}

constexpr auto kFnum = build_fnum_table();
static_assert(kFnum[0][0] == 690 && kFnum[0][1] == 692 && kFnum[0][2] == 695 && kFnum[0][3] == 697);
static_assert(kFnum[6][12] == 1019 && kFnum[6][13] == 1022 && kFnum[6][14] == -511 && kFnum[6][15] == -509);
static_assert(kFnum[11][14] == -339 && kFnum[11][15] == -337);
static_assert(kFnum[2][12] == 809 && kFnum[3][11] == 854 && kFnum[4][3] == 879 && kFnum[4][8] == 895 &&
              kFnum[8][8] == -460);
static_assert(kFnum[9][0] == -444);

constexpr std::array<std::uint8_t, 96> build_octave() {
  std::array<std::uint8_t, 96> t{};
  for (int n = 0; n < 96; ++n) t[n] = static_cast<std::uint8_t>(n / 12);
  return t;
}
constexpr std::array<std::uint8_t, 96> build_semitone() {
  std::array<std::uint8_t, 96> t{};
  for (int n = 0; n < 96; ++n) t[n] = static_cast<std::uint8_t>(n % 12);
  return t;
}

const std::array<std::uint8_t, 2>& voice_slots(int voice) {
  return percussive ? voice_slots_percussive[voice] : voice_slots_melodic[voice];
}

bool melodic_voice(int voice) { return percussive ? voice <= 5 : voice <= 8; }
bool drum_voice(int voice) { return percussive && voice >= 6 && voice <= 10; }

// Depths, mode and drum keys share register BDh, so the byte is always built from all of them;
// writing one alone would clear the others.
std::uint8_t bd_value() {
  return static_cast<std::uint8_t>((am_depth ? 0x80 : 0) | (vibrato_depth ? 0x40 : 0) | (percussive ? 0x20 : 0) |
                                   drum_bits);
}
void write_bd() { opl_write(0xBD, bd_value()); }
void write_reg8() { opl_write(0x08, note_select ? 0x40 : 0); }

void write_level(int slot) {
  const std::uint8_t* p = slot_params[slot];
  const int v = percussive ? slot_voice_percussive[slot] : slot_voice_melodic[slot];
  int level = 63 - (p[8] & 63);
  // Volume scales only slots that are heard: carriers, both slots of a side-by-side voice, and the
  // single-slot drums. Scaling a true modulator would change the tone instead of the loudness.
  // With p[8] = 0, volume 127 gives level 63, volume 64 gives (63 * 64 + 64) >> 7 = 32, and volume
  // 0 gives 0, which is attenuation 63.
  if (slot_is_carrier[slot] || p[12] == 0 || (percussive && v > 6)) level = (level * voice_volume[v] + 64) >> 7;
  opl_write(static_cast<std::uint8_t>(0x40 + slot_offset[slot]), static_cast<std::uint8_t>((63 - level) | (p[0] << 6)));
}

void set_slot_record(int slot, const std::array<std::uint8_t, 13>& record) {
  std::uint16_t values[13];
  for (int i = 0; i < 13; ++i) values[i] = record[i];
  opl_set_slot(slot, values, 0);
}

}  // namespace

const std::array<std::array<std::int16_t, 16>, 12> fnum_table = kFnum;
const std::array<std::uint8_t, 96> note_octave = build_octave();
const std::array<std::uint8_t, 96> note_semitone = build_semitone();

// Two port writes make one register write, so an interrupt that writes the chip between them would
// send this value to the wrong register.
void opl_write(std::uint8_t reg, std::uint8_t value) {
  // The reads of the status port are the chip's settling time.
  port_out(opl_port, reg);
  for (int i = 0; i < 6; ++i) port_in(opl_port);
  port_out(static_cast<std::uint16_t>(opl_port + 1), value);
  for (int i = 0; i < 35; ++i) port_in(opl_port);
}

std::uint16_t opl_init(std::uint16_t port) {
  opl_port = port;
  const std::uint16_t found = opl_detect();
  // The reset runs whether or not a chip answered, and also clears the timer registers the probe
  // left set.
  opl_reset();
  return found;
}

// The usual AdLib probe: with the timers reset the top three status bits must be 0. Timer 1 is
// then started one step from overflow, and the 200 reads give it time to expire, which must show
// as C0h.
std::uint16_t opl_detect() {
  opl_write(4, 0x60);
  opl_write(4, 0x80);
  const std::uint8_t s1 = port_in(opl_port);
  opl_write(2, 0xFF);
  opl_write(4, 0x21);
  for (int i = 0; i < 200; ++i) port_in(opl_port);
  const std::uint8_t s2 = port_in(opl_port);
  opl_write(4, 0x60);
  opl_write(4, 0x80);
  return (s1 & 0xE0) == 0 && (s2 & 0xE0) == 0xC0 ? 1 : 0;
}

void opl_reset() {
  for (int reg = 1; reg <= 0xF5; ++reg) opl_write(static_cast<std::uint8_t>(reg), 0);
  opl_write(4, 6);
  for (int v = 0; v < 9; ++v) {
    voice_bend[v] = 0x2000;
    voice_key[v] = 0;
    voice_note[v] = 0;
  }
  // Volumes must be full before opl_set_mode, which loads the default timbres and works out their
  // levels from them.
  for (std::uint8_t& v : voice_volume) v = 127;
  opl_set_mode(0);
  opl_set_depths(0, 0, 0);
  opl_set_bend_range(1);
  opl_enable_waveforms(1);
}

void opl_set_mode(std::uint16_t flag) {
  if (flag) {
    // Starting pitches for the drums, seven semitones apart as opl_note_on keeps them.
    voice_note[8] = 24;
    voice_bend[8] = 0x2000;
    opl_update_frequency(8);
    voice_note[7] = 31;
    voice_bend[7] = 0x2000;
    opl_update_frequency(7);
  }
  // Set before the default timbres are loaded, since they and write_level look at this flag.
  percussive = flag ? 1 : 0;
  voice_count = flag ? 11 : 9;
  drum_bits = 0;
  opl_load_default_timbres();
  write_bd();
}

void opl_enable_waveforms(std::uint16_t flag) {
  wave_select = flag ? 0x20 : 0;
  // Only the registers are cleared; a slot's stored waveform reaches the chip again the next time
  // the slot is sent, if waveforms are enabled.
  for (int s = 0; s < 18; ++s) opl_write(static_cast<std::uint8_t>(0xE0 + slot_offset[s]), 0);
  opl_write(1, static_cast<std::uint8_t>(wave_select));
}

void opl_set_bend_range(std::uint16_t semitones) {
  bend_range = semitones < 1 ? 1 : (semitones > 12 ? 12 : semitones);
}

void opl_set_depths(std::uint8_t am, std::uint8_t vibrato, std::uint8_t note_sel) {
  am_depth = am;
  vibrato_depth = vibrato;
  note_select = note_sel;
  write_bd();
  write_reg8();
}

// Values 0 to 12 are for the first slot, 13 to 25 for the second, 26 and 27 their waveforms. A
// single-slot drum uses the first group and value 26. A voice outside the current mode or a null
// timbre is ignored.
void opl_set_timbre(std::uint16_t voice, const std::uint16_t* timbre) {
  if (voice >= voice_count || !timbre) return;
  const auto& slots = voice_slots(voice);
  opl_set_slot(slots[0], timbre, timbre[26]);
  if (slots[1] != 255) opl_set_slot(slots[1], timbre + 13, timbre[27]);
}

void opl_set_volume(std::uint16_t voice, std::uint16_t volume) {
  if (voice >= voice_count) return;
  voice_volume[voice] = static_cast<std::uint8_t>(volume > 127 ? 127 : volume);
  const auto& slots = voice_slots(voice);
  write_level(slots[0]);
  if (slots[1] != 255) write_level(slots[1]);
}

void opl_set_pitch(std::uint16_t voice, std::uint16_t bend) {
  // In percussive mode voices 7 and 8 keep their centred bend, as their pitch is shared by several
  // drums.
  if (voice > (percussive ? 6 : 8)) return;
  voice_bend[voice] = bend > 0x3FFF ? 0x3FFF : bend;
  opl_update_frequency(voice);
}

void opl_note_on(std::uint16_t voice, std::uint16_t note) {
  // The pitch tables start at MIDI note 12, so note 69 is stored as 57; anything below 12 plays as
  // 0.
  const int n = static_cast<std::int16_t>(note) - 12;
  const auto stored = static_cast<std::uint8_t>(n < 0 ? 0 : n);
  if (melodic_voice(voice)) {
    voice_note[voice] = stored;
    // The chip starts an attack only when the key bit goes from 0 to 1, so a voice still keyed
    // just changes pitch.
    voice_key[voice] = 0x20;
    opl_update_frequency(voice);
  } else if (drum_voice(voice)) {
    if (voice == 6) {
      voice_note[6] = stored;
      // Drums are keyed by their bit in BDh; this sets only the pitch.
      opl_update_frequency(6);
    } else if (voice == 8 && stored != voice_note[8]) {
      // Snare, tom-tom, cymbal and hi-hat sound from the chip's channels 7 and 8, so the note of
      // voice 8 tunes all four and a note given to voice 7, 9 or 10 is not used.
      voice_note[8] = stored;
      voice_note[7] = static_cast<std::uint8_t>(stored + 7);
      opl_update_frequency(8);
      opl_update_frequency(7);
    }
    drum_bits |= drum_bit[voice];
    write_bd();
  }
}

void opl_note_off(std::uint16_t voice) {
  if (melodic_voice(voice)) {
    voice_key[voice] = 0;
    // Only the key bit goes, so the note fades out at its own pitch.
    voice_b0[voice] &= 0xDF;
    opl_write(static_cast<std::uint8_t>(0xB0 + voice), voice_b0[voice]);
  } else if (drum_voice(voice)) {
    drum_bits &= static_cast<std::uint8_t>(~drum_bit[voice]);
    write_bd();
  }
}

void opl_set_slot(int slot, const std::uint16_t* params, std::uint16_t waveform) {
  for (int i = 0; i < 13; ++i) slot_params[slot][i] = static_cast<std::uint8_t>(params[i]);
  slot_params[slot][13] = waveform & 3;
  opl_send_slot(slot);
}

// The parameters go into their registers shifted as they stand, with no
// mask: a timbre byte too big for its field reaches the neighbouring bits of
// the same register, as the song's author heard it on the chip. Every write
// is still one byte to one register; bits above bit 7 are dropped.
void opl_send_slot(int slot) {
  const std::uint8_t* p = slot_params[slot];
  const int off = slot_offset[slot];
  auto reg = [](int value) { return static_cast<std::uint8_t>(value); };
  write_bd();
  write_reg8();
  write_level(slot);
  if (!slot_is_carrier[slot]) {
    // This register belongs to the chip's channel, not the driver's voice, hence the melodic map
    // even in percussive mode: slot 13 is voice 10 there but channel 7 here. Only the modulator
    // slot carries the values.
    opl_write(reg(0xC0 + slot_voice_melodic[slot]), reg((p[2] << 1) | (p[12] == 0 ? 1 : 0)));
  }
  opl_write(reg(0x60 + off), reg((p[3] << 4) | p[6]));
  opl_write(reg(0x80 + off), reg((p[4] << 4) | p[7]));
  opl_write(reg(0x20 + off), reg((p[9] ? 0x80 : 0) | (p[10] ? 0x40 : 0) | (p[5] ? 0x20 : 0) | (p[11] ? 0x10 : 0) | p[1]));
  opl_write(reg(0xE0 + off), reg(wave_select ? (p[13] & 3) : 0));
}

void opl_load_default_timbres() {
  // All eighteen slots get the melodic defaults first; in percussive mode the six drum slots are
  // then overwritten.
  for (int s = 0; s < 18; ++s) set_slot_record(s, slot_is_carrier[s] ? default_carrier : default_modulator);
  if (!percussive) return;
  set_slot_record(12, kBassDrumModulator);
  set_slot_record(15, kBassDrumCarrier);
  set_slot_record(16, kSnareDrum);
  set_slot_record(14, kTomTom);
  set_slot_record(17, kCymbal);
  set_slot_record(13, kHiHat);
}

void opl_update_frequency(std::uint16_t voice) {
  voice_b0[voice] = opl_set_frequency(voice, voice_note[voice], voice_bend[voice], voice_key[voice]);
}

std::uint8_t opl_set_frequency(std::uint16_t voice, std::uint8_t note, std::uint16_t bend, std::uint8_t key) {
  // Bends count in 1/256 semitone: 3000h at range 1 is 1000h >> 5 = 128, half a semitone.
  const int b = bend == 0x2000 ? 0 : (static_cast<std::int16_t>(bend - 0x2000) >> 5) * bend_range;
  // Rounds to sixteenths: note 57 with that bend gives 14728 >> 4 = 920, semitone 57 and sixteenth
  // 8. Stored notes up to 115, the highest MIDI note, stay within 16 bits even at the widest bend.
  int p = static_cast<std::int16_t>(note * 256 + b + 8) >> 4;
  // 1535 is the last sixteenth of the 96 notes, which keeps the table indexes in range.
  p = p < 0 ? 0 : (p > 1535 ? 1535 : p);
  const int n = p >> 4, f = p & 15;
  int e = fnum_table[note_semitone[n]][f];
  int block = note_octave[n] - 1;
  // Note 57 unbent is octave 4, semitone 9: the entry -444 raises block 3 to 4, and F = 580 there
  // sounds at about 440 Hz.
  if (e < 0) ++block;
  // The lowest octave has no block beneath 0, so the F-number is halved instead, at the cost of
  // one bit of precision.
  if (block < 0) {
    block = 0;
    e >>= 1;
  }
  opl_write(static_cast<std::uint8_t>(0xA0 + voice), static_cast<std::uint8_t>(e & 0xFF));
  const auto b0 = static_cast<std::uint8_t>(((e >> 8) & 3) | (block << 2) | key);
  opl_write(static_cast<std::uint8_t>(0xB0 + voice), b0);
  return b0;
}

// Touches memory only, not the chip. Volumes and bends become 0 here, not the 127 and 2000h of
// opl_reset, so opl_init has to run before notes are played.
void opl_load_state() {
  opl_port = 0x388;
  std::memset(slot_params, 0, sizeof slot_params);
  std::memset(voice_volume, 0, sizeof voice_volume);
  std::memset(voice_note, 0, sizeof voice_note);
  std::memset(voice_bend, 0, sizeof voice_bend);
  std::memset(voice_key, 0, sizeof voice_key);
  std::memset(voice_b0, 0, sizeof voice_b0);
  voice_count = 9;
  percussive = drum_bits = 0;
  wave_select = 0;
  bend_range = 1;
  am_depth = vibrato_depth = note_select = 0;
}
