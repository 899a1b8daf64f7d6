// The sequencer: walks the song's tracks in time order and plays their
// events through the FM driver or on the speaker. Every read is bounded by
// the song's block: a track that runs off its end has ended.
#include "engine/sound/music.h"

#include <algorithm>
#include <iterator>

#include "engine/sound/opl.h"
#include "engine/sound/pitch_math.h"
#include "engine/sound/speaker.h"
#include "engine/sound/timer.h"

std::uint8_t song_playing = 0;
std::uint8_t song_ended = 0;
std::int32_t song_time = 0;
std::uint16_t current_track = 0;
std::uint16_t track_count = 0;
std::uint16_t ticks_per_quarter = 0;
std::uint32_t track_pos[kMaxTracks] = {};
std::int32_t track_time[kMaxTracks] = {};
std::uint8_t track_status[kMaxTracks] = {};
std::uint16_t channel_volume[11] = {};
SongCounts song_counts;

namespace {

constexpr std::uint8_t kEndOfTrack = 0x2F;
constexpr std::int32_t kNoMoreEvents = 0x7FFFFFFF;
constexpr std::uint32_t kRestartDistance = 64000;

constexpr std::array<std::uint16_t, 96> build_speaker_freq() {
  std::array<std::uint16_t, 96> t{};
  for (int i = 0; i < 96; ++i) {
    t[i] = static_cast<std::uint16_t>(440.0 * pitch_math::exp2((i - 57) / 12.0) + 0.5);
  }
  return t;
}
constexpr auto kSpeakerFreq = build_speaker_freq();
static_assert(kSpeakerFreq[0] == 16 && kSpeakerFreq[57] == 440 && kSpeakerFreq[95] == 3951);

// A wait longer than one 16-bit count goes to the timer in parts.
std::uint32_t pending_wait = 0;

std::size_t song_size() { return song ? song->size() : 0; }

std::uint32_t be32(std::size_t at) {
  if (at + 4 > song_size()) return 0;
  const std::uint8_t* p = song->data() + at;
  return (std::uint32_t{p[0]} << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

std::uint16_t be16(std::size_t at) {
  if (at + 2 > song_size()) return 0;
  return static_cast<std::uint16_t>((song->data()[at] << 8) | song->data()[at + 1]);
}

void end_track(int t) { track_status[t] = kEndOfTrack; }

// Moves track t's time on by a delta. Track times stay below kNoMoreEvents
// (2^31 - 1 ticks, months at any tempo): a track whose next event would
// come at or past it ends there. Times thus never wrap, every track's time
// only grows, and the song's time never passes the next event's.
void advance_track(int t, std::uint32_t delta) {
  const auto now = static_cast<std::uint32_t>(track_time[t]);
  if (track_status[t] == kEndOfTrack || delta >= kNoMoreEvents - now) {
    end_track(t);
    track_time[t] = kNoMoreEvents;
  } else {
    track_time[t] = static_cast<std::int32_t>(now + delta);
  }
}

// The next byte of track t; past the block the track ends (and 0 comes).
std::uint8_t take(int t) {
  if (track_pos[t] >= song_size()) {
    end_track(t);
    return 0;
  }
  return song->data()[track_pos[t]++];
}

std::uint32_t take_vlq(int t) {
  std::uint32_t value = take(t);
  if (value & 0x80) {
    value &= 0x7F;
    std::uint8_t b;
    do {
      b = take(t);
      value = (value << 7) + (b & 0x7F);
    } while ((b & 0x80) && track_status[t] != kEndOfTrack);
  }
  return value;
}

void skip(int t, std::uint32_t n) {
  if (n > song_size() - std::min<std::size_t>(track_pos[t], song_size())) {
    track_pos[t] = static_cast<std::uint32_t>(song_size());
    end_track(t);
    return;
  }
  track_pos[t] += n;
}

// A sequencer-specific event: the identifier 00 00 3F, a 16-bit code and
// its payload, all read inside the event's own length; a code whose payload
// the event does not hold does nothing.
void sequencer_specific(int t, std::uint32_t length) {
  const std::size_t at = track_pos[t];
  const std::size_t held = std::min<std::size_t>(length, song_size() - std::min(at, song_size()));
  const std::uint8_t* data = song ? song->data() + at : nullptr;
  if (music_fm && held >= 5 && data[0] == 0 && data[1] == 0 && data[2] == 0x3F) {
    const std::uint16_t code = be16(at + 3);
    const std::uint8_t* payload = data + 5;
    const std::size_t room = held - 5;
    if (code == 1 && room >= 29) {
      std::uint16_t timbre[28];
      for (int i = 0; i < 28; ++i) timbre[i] = payload[1 + i];
      opl_set_timbre(payload[0], timbre);
      ++song_counts.timbres;
    } else if (code == 2 && room >= 1) {
      opl_set_mode(payload[0]);
      ++song_counts.mode_changes;
    } else if (code == 3 && room >= 1) {
      opl_set_bend_range(payload[0]);
      ++song_counts.bend_ranges;
    }
  }
  skip(t, length);
}

void meta_event(int t) {
  const std::uint8_t type = take(t);
  if (track_status[t] == kEndOfTrack) return;
  if (type == kEndOfTrack) {
    end_track(t);
    return;
  }
  if (type == 0x51) {
    skip(t, 1);  // the length, 3 in a good file, is not read
    std::uint32_t tempo = take(t);
    tempo = (tempo << 8) | take(t);
    tempo = (tempo << 8) | take(t);
    if (track_status[t] != kEndOfTrack) {
      set_tempo(ticks_per_quarter, tempo);
      ++song_counts.tempos;
    }
    return;
  }
  const std::uint32_t length = take_vlq(t);
  if (track_status[t] == kEndOfTrack) return;
  if (type == 0x7F) {
    sequencer_specific(t, length);
  } else {
    skip(t, length);
  }
}

void channel_message(int t, std::uint8_t s) {
  const int kind = s >> 4, n = s & 0x0F;
  // Status bytes that are no channel message (F1-FE, or no status at all)
  // carry no data here.
  if (kind < 8 || kind > 14) return;
  const std::uint16_t count = data_bytes[kind - 8];
  const std::uint8_t d1 = take(t);
  const std::uint8_t d2 = count > 1 ? take(t) : 0;
  if (n >= 11 || track_status[t] == kEndOfTrack) return;
  const bool speaker_plays = !music_fm && n == speaker_channel;
  switch (kind) {
    case 0x8:
      if (music_fm) opl_note_off(n);
      if (speaker_plays) speaker_off();
      break;
    case 0x9:
      if (d2 == 0) {
        if (music_fm) {
          opl_note_off(n);
          channel_volume[n] = 0;
        }
        if (speaker_plays) speaker_off();
        break;
      }
      if (!music_enabled) break;
      ++song_counts.note_ons;
      if (music_fm) {
        if (channel_volume[n] != d2) {
          opl_set_volume(n, voice_volume_for(d2));
          channel_volume[n] = d2;
        }
        opl_note_on(n, d1);
      }
      if (speaker_plays) {
        if (d1 < speaker_freq.size()) {
          speaker_tone(speaker_freq[d1]);
        } else {
          speaker_off();  // above the table: silence rather than a wrong pitch
        }
      }
      break;
    case 0xA:
      if (d2 != channel_volume[n] && music_enabled && music_fm) opl_set_volume(n, voice_volume_for(d2));
      channel_volume[n] = d2;
      break;
    case 0xD:
      if (d1 != channel_volume[n]) {
        if (music_enabled && music_fm) opl_set_volume(n, voice_volume_for(d1));
        channel_volume[n] = d1;
      }
      break;
    case 0xE:
      if (music_fm) opl_set_pitch(n, static_cast<std::uint16_t>(d2 * 128 + d1));
      break;
    default:
      break;
  }
}

void restart_song() {
  song_owned = 1;
  song_repeat = 1;
  if (song_prepare()) song_begin();
}

}  // namespace

const std::array<std::uint16_t, 96> speaker_freq = kSpeakerFreq;
const std::array<std::uint16_t, 7> data_bytes = {2, 2, 2, 2, 1, 1, 2};

// A tempo slower than the timer can go plays at its slowest rate, a divisor
// of 65536 (written as 0), rather than at the divisor's low 16 bits.
void sequencer_load_state() {
  song_playing = song_ended = 0;
  song_time = 0;
  current_track = track_count = ticks_per_quarter = 0;
  std::fill(std::begin(track_pos), std::end(track_pos), 0u);
  std::fill(std::begin(track_time), std::end(track_time), 0);
  std::fill(std::begin(track_status), std::end(track_status), std::uint8_t{0});
  std::fill(std::begin(channel_volume), std::end(channel_volume), std::uint16_t{0});
  song_counts = {};
  pending_wait = 0;
}

void set_tempo(std::uint16_t division, std::uint32_t tempo) {
  std::int32_t divisor = 0;
  if (division != 0) divisor = static_cast<std::int32_t>(tempo / 1000) * 1194 / static_cast<std::int16_t>(division);
  timer_set_rate(divisor > 0xFFFF ? 0 : static_cast<std::uint16_t>(divisor));
}

bool song_prepare() {
  if (music_fm) {
    for (std::uint16_t v = 0; v < 11; ++v) {
      channel_volume[v] = 0;
      opl_set_volume(v, 0);
      opl_note_off(v);
    }
  } else {
    speaker_off();
  }
  song_time = 0;
  current_track = 0;
  pending_wait = 0;
  song_counts = SongCounts{};
  if (song_size() < 14) return false;
  const std::uint32_t header = be32(4);
  track_count = std::min<std::uint16_t>(be16(10), kMaxTracks);  // beyond 16, the first 16 play
  ticks_per_quarter = be16(12);
  if (ticks_per_quarter & 0x8000) ticks_per_quarter = 0;  // time-code division: the BIOS rate
  if (track_count == 0) return false;
  std::uint64_t chunk = 8 + std::uint64_t{header};
  for (int t = 0; t < track_count; ++t) {
    track_pos[t] = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk + 8, song_size()));
    chunk += 8 + std::uint64_t{be32(chunk + 4)};
  }
  for (int t = 0; t < track_count; ++t) {
    track_status[t] = 0;
    track_time[t] = 0;
    advance_track(t, take_vlq(t));
    if (track_status[t] != kEndOfTrack) {
      track_status[t] = track_pos[t] < song_size() ? song->data()[track_pos[t]] : kEndOfTrack;
    }
  }
  return true;
}

void song_begin() {
  current_track = 0;
  song_ended = 0;
  timer_set_rate(0);
  timer_set_countdown(10);
  song_playing = 1;
}

void song_halt() {
  song_playing = 0;
  timer_set_rate(0);
}

std::uint16_t song_step() {
  std::uint16_t w;
  do {
    const int t = current_track;
    if (track_status[t] != kEndOfTrack) {
      ++song_counts.events;
      if (track_pos[t] < song_size() && (song->data()[track_pos[t]] & 0x80)) track_status[t] = take(t);
      const std::uint8_t s = track_status[t];
      if (s == 0xF0 || s == 0xF7) {
        skip(t, take_vlq(t));
      } else if (s == 0xFF) {
        meta_event(t);
      } else if (s != kEndOfTrack) {
        channel_message(t, s);
      }
    }
    w = next_event();
  } while (w == 0 && !song_ended);
  return w ? w : 1;
}

std::uint16_t next_event() {
  const int cur = current_track;
  advance_track(cur, track_status[cur] == kEndOfTrack ? 0 : take_vlq(cur));
  int best = 0;
  for (int t = 1; t < track_count; ++t) {
    if (track_time[t] < track_time[best] && track_status[t] != kEndOfTrack) best = t;
  }
  if (track_status[best] == kEndOfTrack) {
    song_ended = 1;
    song_halt();
    return 0;
  }
  // Never negative: song_time is the time of an earlier event.
  const auto w = static_cast<std::uint32_t>(track_time[best]) - static_cast<std::uint32_t>(song_time);
  song_time = track_time[best];
  current_track = static_cast<std::uint16_t>(best);
  if (w > 0xFFFF) {  // longer than the timer's 16-bit count: wait the rest later
    pending_wait = w - 0xFFFF;
    return 0xFFFF;
  }
  return static_cast<std::uint16_t>(w);
}

std::uint16_t music_tick() {
  if (pending_wait) {
    const std::uint32_t part = std::min<std::uint32_t>(pending_wait, 0xFFFF);
    pending_wait -= part;
    return static_cast<std::uint16_t>(part);
  }
  if (!song_playing) {
    if (!song_repeat || !song) return 1;
    restart_song();
    if (!song_playing) return 1;
  } else if (track_pos[current_track] > kRestartDistance) {
    restart_song();
    if (!song_playing) return 1;
  }
  return song_step();
}
