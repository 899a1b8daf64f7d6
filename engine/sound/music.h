// Songs (Standard MIDI Files with FM timbres in sequencer-specific events)
// played on the OPL2 chip or, channel 0 alone, on the PC speaker, one timer
// interrupt per song tick.
#pragma once
#include <array>
#include <cstdint>

#include "engine/video/image.h"

// Module state.
extern std::uint8_t music_running;   // the music timer is installed
extern std::uint16_t music_fm;       // music goes to the FM chip, not the speaker
extern std::int16_t music_volume;    // percent
extern std::uint16_t music_enabled;  // new notes sound
extern std::uint16_t speaker_channel;
extern BlockPtr song;
extern std::uint16_t song_repeat;
extern std::uint16_t song_owned;

// Sequencer state.
constexpr int kMaxTracks = 16;
extern std::uint8_t song_playing;
extern std::uint8_t song_ended;
extern std::int32_t song_time;
extern std::uint16_t current_track;
extern std::uint16_t track_count;
extern std::uint16_t ticks_per_quarter;
extern std::uint32_t track_pos[kMaxTracks];  // offsets into the song
extern std::int32_t track_time[kMaxTracks];
extern std::uint8_t track_status[kMaxTracks];
extern std::uint16_t channel_volume[11];

// What the sequencer has executed of the current song since it was last
// prepared: for the tools, which walk a song with the sequencer itself.
struct SongCounts {
  std::uint32_t events = 0, note_ons = 0, tempos = 0, timbres = 0, mode_changes = 0, bend_ranges = 0;
};
extern SongCounts song_counts;

extern const std::array<std::uint16_t, 96> speaker_freq;
extern const std::array<std::uint16_t, 7> data_bytes;

// The driver's and the sequencer's variables as the program's load leaves
// them: no song, nothing installed, full volume.
void music_load_state();
std::uint16_t music_init();
std::uint16_t music_off();
std::uint16_t set_music_volume(std::int16_t percent);
std::uint16_t set_music_enabled(std::uint16_t flag);
// Takes the song; 0 when music is not running, the song is null, or it
// has no track (the song is dropped then).
std::uint16_t start_song(BlockPtr block, std::uint16_t repeat);
std::uint16_t stop_song();
BlockPtr load_song_file(const char* name);
std::uint16_t start_song_file(const char* name);
std::uint16_t start_song_file_once(const char* name);
// A channel's volume (a velocity or pressure) times music_volume percent:
// the voice volume, 0..127.
std::uint16_t voice_volume_for(std::uint16_t channel_vol);
// The music timer's callback: timer interrupts until the next call, at least 1.
std::uint16_t music_tick();

// The sequencer underneath.
void sequencer_load_state();  // no song, no track, as the program's load leaves it
void set_tempo(std::uint16_t division, std::uint32_t tempo);
bool song_prepare();  // false when the song has no track
void song_begin();
void song_halt();
std::uint16_t song_step();
std::uint16_t next_event();
