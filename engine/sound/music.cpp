/*
 * Starts, stops and scales the music, on the FM chip when one answers and otherwise on the PC
 * speaker. music_init chooses the output and hooks the timer; until then the calls that steer
 * playback return 0 and change nothing. A file becomes a block, start_song moves it into the
 * shared song variable, and the sequencer's song_prepare and song_begin take over from there.
 */
#include "engine/sound/music.h"

#include <algorithm>

#include "engine/sound/opl.h"
#include "engine/sound/speaker.h"
#include "engine/sound/timer.h"
#include "pc/dos/dos.h"
#include "pc/pc.h"

std::uint8_t music_running = 0;
std::uint16_t music_fm = 0;
std::int16_t music_volume = 100;
std::uint16_t music_enabled = 1;
std::uint16_t speaker_channel = 0;
BlockPtr song;
std::uint16_t song_repeat = 0;
std::uint16_t song_owned = 0;

namespace {

// The main program's changes to the song and the chip must not interleave
// with the callback: the timer's line stays masked at the interrupt
// controller meanwhile, and a tick that comes is served after.
class HoldMusicTimer {
 public:
  // Bit 0 of the mask at port 21h is the timer's line. The destructor puts back the mask it found,
  // so a hold inside another hold does not unmask the timer early.
  HoldMusicTimer() : mask_(port_in(0x21)) { port_out(0x21, mask_ | 0x01); }
  ~HoldMusicTimer() { port_out(0x21, mask_); }
  HoldMusicTimer(const HoldMusicTimer&) = delete;
  HoldMusicTimer& operator=(const HoldMusicTimer&) = delete;

 private:
  std::uint8_t mask_;
};

void silence_voices() {
  if (music_fm) {
    // Eleven covers percussive mode; in melodic mode both calls ignore voices 9 and 10.
    for (std::uint16_t v = 0; v < 11; ++v) {
      opl_set_volume(v, 0);
      opl_note_off(v);
    }
  } else {
    speaker_off();
  }
}

}  // namespace

// Saturated rather than wrapped: a volume past what a 16-bit product holds
// plays at full volume, a negative one is silence; 0..127 in between.
std::uint16_t voice_volume_for(std::uint16_t channel_vol) {
  // The 32-bit product cannot overflow: 65535 * 32767 still fits. At 50 percent a volume of 100
  // gives 50; at 150 percent 127 gives 190, held to 127.
  const std::int32_t v = std::int32_t{channel_vol} * music_volume / 100;
  return static_cast<std::uint16_t>(std::clamp<std::int32_t>(v, 0, 127));
}

void music_load_state() {
  music_running = 0;
  music_fm = 0;
  music_volume = 100;
  music_enabled = 1;
  speaker_channel = 0;
  song.reset();
  song_repeat = song_owned = 0;
  sequencer_load_state();
}

std::uint16_t music_init() {
  music_fm = opl_init(0x388);
  if (!music_running) {
    timer_install();
    music_running = 1;
  }
  return music_fm;
}

// The song stays allocated, and stop_song does nothing once music_running is 0, so a song to be
// released must be stopped before this call.
std::uint16_t music_off() {
  if (!music_running) return 0;
  HoldMusicTimer hold;
  timer_remove();
  music_running = 0;
  speaker_off();
  return 1;
}

std::uint16_t set_music_volume(std::int16_t percent) {
  if (!music_running) return 0;
  HoldMusicTimer hold;
  music_volume = percent;
  if (music_fm) {
    // channel_volume keeps the unscaled values, so repeated changes of the percentage lose no
    // precision.
    for (std::uint16_t v = 0; v < 11; ++v) opl_set_volume(v, voice_volume_for(channel_volume[v]));
  } else if (percent == 0) {
    speaker_off();
  }
  return 1;
}

std::uint16_t set_music_enabled(std::uint16_t flag) {
  if (!music_running) return 0;
  HoldMusicTimer hold;
  if (flag != music_enabled) {
    if (!flag) {
      silence_voices();
    } else if (music_fm) {
      // silence_voices set the chip's voices to 0, so their volumes must be put back or later
      // notes would stay mute.
      for (std::uint16_t v = 0; v < 11; ++v) opl_set_volume(v, voice_volume_for(channel_volume[v]));
    }
  }
  music_enabled = flag;
  return 1;
}

// A refusal in the first line leaves the current song playing and frees the block passed in; a
// song without tracks has already replaced the old one.
std::uint16_t start_song(BlockPtr block, std::uint16_t repeat) {
  if (!music_running || !block) return 0;
  HoldMusicTimer hold;
  song = std::move(block);
  song_owned = 1;
  song_repeat = repeat;
  if (!song_prepare()) {
    song.reset();
    song_owned = song_repeat = 0;
    return 0;
  }
  song_begin();
  return 1;
}

// Returns 1 only when a song was released; the voices are silenced and the sequencer halted even
// when it returns 0.
std::uint16_t stop_song() {
  if (!music_running) return 0;
  HoldMusicTimer hold;
  silence_voices();
  song_halt();
  if (!song_owned) return 0;
  song_owned = 0;
  song_repeat = 0;
  song.reset();
  return 1;
}

BlockPtr load_song_file(const char* name) {
  vpc::DosFile f;
  if (!f.open(name)) return nullptr;
  const std::int64_t len = std::min<std::int64_t>(f.length(), 64000);
  if (len <= 0) return nullptr;
  auto block = std::make_unique<Block>(static_cast<std::size_t>(len));
  // A short read shrinks the block to the bytes that really arrived.
  block->resize(f.read(block->data(), block->size()));
  return block;
}

std::uint16_t start_song_file(const char* name) {
  if (!music_running) return 0;
  // The old song ends before the file is opened, so a missing file leaves silence.
  stop_song();
  BlockPtr block = load_song_file(name);
  return block ? start_song(std::move(block), 1) : 0;
}

std::uint16_t start_song_file_once(const char* name) {
  if (!music_running) return 0;
  stop_song();
  BlockPtr block = load_song_file(name);
  return block ? start_song(std::move(block), 0) : 0;
}
