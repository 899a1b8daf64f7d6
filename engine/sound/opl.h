// The OPL2 (YM3812) FM chip of an AdLib-compatible card, as voices: nine
// melodic, or six melodic and five drums in percussive mode.
#pragma once
#include <array>
#include <cstdint>

extern std::uint16_t opl_port;
// Bytes 0 to 12 of a row are the slot's timbre parameters and byte 13 its waveform, kept so that a
// volume change can rebuild the level register without the timbre.
extern std::uint8_t slot_params[18][14];
extern std::uint8_t voice_volume[11];
extern std::uint8_t voice_note[9];
extern std::uint16_t voice_bend[9];
extern std::uint8_t voice_key[9];
extern std::uint8_t voice_b0[9];
// 9 or 11 by mode; opl_set_timbre and opl_set_volume ignore a voice at or above it.
extern std::uint16_t voice_count;
extern std::uint8_t percussive;
extern std::uint8_t drum_bits;
extern std::uint16_t wave_select;
extern std::uint16_t bend_range;
extern std::uint8_t am_depth, vibrato_depth, note_select;

extern const std::array<std::uint8_t, 18> slot_offset;
extern const std::array<std::uint8_t, 18> slot_is_carrier;
extern const std::array<std::uint8_t, 18> slot_voice_melodic;
extern const std::array<std::uint8_t, 18> slot_voice_percussive;
extern const std::array<std::array<std::uint8_t, 2>, 9> voice_slots_melodic;
extern const std::array<std::array<std::uint8_t, 2>, 11> voice_slots_percussive;
extern const std::array<std::uint8_t, 11> drum_bit;
extern const std::array<std::uint8_t, 13> default_modulator;
extern const std::array<std::uint8_t, 13> default_carrier;
extern const std::array<std::array<std::int16_t, 16>, 12> fnum_table;
extern const std::array<std::uint8_t, 96> note_octave;
extern const std::array<std::uint8_t, 96> note_semitone;

void opl_write(std::uint8_t reg, std::uint8_t value);
std::uint16_t opl_init(std::uint16_t port);
std::uint16_t opl_detect();
void opl_reset();
// The driver's tables as the program's load leaves them (a second program
// in the same process starts from there, not from the first one's voices).
void opl_load_state();
void opl_set_mode(std::uint16_t flag);
void opl_enable_waveforms(std::uint16_t flag);
void opl_set_bend_range(std::uint16_t semitones);
void opl_set_depths(std::uint8_t am, std::uint8_t vibrato, std::uint8_t note_sel);
// 28 values, the low byte of each used.
void opl_set_timbre(std::uint16_t voice, const std::uint16_t* timbre);
void opl_set_volume(std::uint16_t voice, std::uint16_t volume);
void opl_set_pitch(std::uint16_t voice, std::uint16_t bend);
void opl_note_on(std::uint16_t voice, std::uint16_t note);
void opl_note_off(std::uint16_t voice);
void opl_set_slot(int slot, const std::uint16_t* params, std::uint16_t waveform);
void opl_send_slot(int slot);
void opl_load_default_timbres();
void opl_update_frequency(std::uint16_t voice);
std::uint8_t opl_set_frequency(std::uint16_t voice, std::uint8_t note, std::uint16_t bend, std::uint8_t key);
