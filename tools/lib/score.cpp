/*
 * Turns the text of a score into the bytes of a format 1 MIDI file. compile_score reads the text
 * line by line: setting words change locals used only after the last line, so they hold for the
 * whole song wherever they stand, while each part line becomes a Part with its events already
 * encoded. The tracks are built afterwards, because their padding needs the length of the longest
 * part. Parts start together at tick 0, even two on one channel.
 */
#include "tools/lib/score.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace kit {

namespace {

constexpr int kDivision = 96;     // ticks a quarter note
// 24 ticks. A note lasts at least one of these, so taking two ticks off its sounding time in
// compile_score cannot wrap below zero.
constexpr int kSixteenth = kDivision / 4;

// 13 modulator values, 13 carrier values (ksl, multiplier, feedback,
// attack, sustain level, sustaining, decay, release, total level, AM,
// vibrato, KSR, FM), then the two waveforms.
using Timbre = std::array<std::uint8_t, 28>;
const std::map<std::string, Timbre>& timbres() {
  static const std::map<std::string, Timbre> t = {
      {"piano", {1, 1, 3, 15, 5, 0, 3, 4, 22, 0, 0, 0, 1, 0, 1, 0, 15, 4, 0, 3, 5, 0, 0, 0, 0, 0, 0, 0}},
      {"strings", {0, 1, 4, 6, 2, 1, 2, 5, 26, 0, 1, 0, 1, 0, 1, 0, 6, 1, 1, 1, 6, 0, 0, 1, 0, 0, 0, 0}},
      {"bass", {0, 0, 5, 15, 3, 1, 4, 8, 18, 0, 0, 0, 1, 0, 1, 0, 15, 2, 1, 3, 8, 0, 0, 0, 0, 0, 0, 0}},
      {"lead", {0, 2, 6, 14, 3, 1, 2, 6, 28, 0, 1, 0, 1, 0, 1, 0, 14, 2, 1, 2, 6, 0, 0, 1, 0, 0, 0, 1}},
      {"bell", {0, 7, 2, 15, 7, 0, 5, 5, 30, 0, 0, 0, 1, 0, 1, 0, 15, 8, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0}},
      {"organ", {0, 2, 0, 15, 1, 1, 0, 7, 20, 0, 1, 0, 0, 0, 1, 0, 15, 1, 1, 0, 7, 0, 0, 1, 0, 0, 0, 0}},
      {"brass", {0, 1, 5, 9, 2, 1, 3, 6, 20, 0, 1, 0, 1, 0, 1, 0, 10, 2, 1, 2, 6, 0, 0, 1, 0, 0, 0, 0}},
  };
  return t;
}

// Seven bits a byte, the top bit set on all but the last. The groups come out of v lowest first,
// so b gathers them and they are pushed in reverse: 200 gives 0x48, then 0x81, and is stored as 81
// 48. Five bytes hold any 32-bit v.
void vlq(std::vector<std::uint8_t>& t, std::uint32_t v) {
  std::uint8_t b[5];
  int n = 0;
  b[n++] = v & 0x7F;
  while (v >>= 7) b[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
  while (n) t.push_back(b[--n]);
}

// The event has delta 0, so it falls on the tick of the one before it. Its length counts the five
// bytes ahead of the payload too: a timbre's channel and 28 values make 29, written as 34.
void sequencer_specific(std::vector<std::uint8_t>& t, std::uint16_t code, const std::vector<std::uint8_t>& payload) {
  vlq(t, 0);
  t.insert(t.end(), {0xFF, 0x7F});
  vlq(t, static_cast<std::uint32_t>(5 + payload.size()));
  t.insert(t.end(), {0x00, 0x00, 0x3F, static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code)});
  t.insert(t.end(), payload.begin(), payload.end());
}

// Gives -1 when the letter, the octave digit or the range is wrong. C4 is (4 + 1) * 12 + 0 = 60.
// The accidental is added without changing the octave, so Cb4 is 59, the same as B3; G9 is 127,
// the top.
int note_number(const std::string& name) {
  static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2) return -1;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return -1;
  int n = base[letter - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') ++n, ++i;
  else if (name[i] == 'b') --n, ++i;
  if (i >= name.size() || !std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
  const int octave = name[i] - '0';
  const int midi = (octave + 1) * 12 + n;
  return midi >= 0 && midi < 128 ? midi : -1;
}

// After each note, rest or bend, the deltas in events plus pending add up to ticks; the padding
// between rounds relies on it.
struct Part {
  int channel = 0, velocity = 100;
  std::vector<std::uint8_t> events;  // one body, deltas relative
  std::uint32_t ticks = 0;
  std::uint32_t pending = 0;  // delta before the next event
};

void append_chunk(std::vector<std::uint8_t>& smf, const std::vector<std::uint8_t>& track) {
  const auto n = static_cast<std::uint32_t>(track.size());
  smf.insert(smf.end(), {'M', 'T', 'r', 'k', static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                         static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  smf.insert(smf.end(), track.begin(), track.end());
}

}  // namespace

ScoreResult compile_score(const std::string& text) {
  int tempo_bpm = 120, repeat = 1, bend_range = 2;
  bool percussive = false;
  std::map<int, std::string> voices;
  std::vector<Part> parts;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Reads number when it is called, so a failure after the loop, such as a score without parts,
  // names the last line read.
  auto fail = [&](const std::string& why) { return ScoreResult(vpc::Failure{"line " + std::to_string(number) + ": " + why}); };
  while (std::getline(lines, line)) {
    ++number;
    // A comment starts at a '#' after a blank (in a note, '#' is a sharp).
    for (std::size_t h = 0; h < line.size(); ++h) {
      if (line[h] == '#' && (h == 0 || std::isspace(static_cast<unsigned char>(line[h - 1])))) {
        line.erase(h);
        break;
      }
    }
    std::istringstream w(line);
    std::string word;
    if (!(w >> word)) continue;
    if (word == "tempo") {
      if (!(w >> tempo_bpm) || tempo_bpm < 20 || tempo_bpm > 300) return fail("tempo 20-300");
    } else if (word == "repeat") {
      if (!(w >> repeat) || repeat < 1 || repeat > 50) return fail("repeat 1-50");
    } else if (word == "bend") {
      if (!(w >> bend_range) || bend_range < 1 || bend_range > 12) return fail("bend 1-12");
    } else if (word == "percussive") {
      std::string v;
      w >> v;
      percussive = v == "on";
    } else if (word == "voice") {
      int ch;
      std::string name;
      if (!(w >> ch >> name) || ch < 0 || ch > 10 || !timbres().count(name)) return fail("voice CHANNEL NAME");
      voices[ch] = name;
    } else if (word == "part") {
      Part p;
      std::string vel;
      // vel cannot be empty once the reads before it succeed, so back() is valid. The colon must
      // touch the velocity.
      if (!(w >> p.channel >> vel) || p.channel < 0 || p.channel > 10 || vel.back() != ':') {
        return fail("part CHANNEL VELOCITY: notes");
      }
      char* end = nullptr;
      const long velocity = std::strtol(vel.c_str(), &end, 10);  // as stoi reads it, but "loud:" does not throw
      if (end == vel.c_str() || velocity < 1 || velocity > 127) return fail("velocity 1-127");
      p.velocity = static_cast<int>(velocity);
      const auto status = static_cast<std::uint8_t>(p.channel);
      for (std::string tok; w >> tok;) {
        if (tok == "|") continue;
        const auto slash = tok.find('/');
        if (slash == std::string::npos) return fail("'" + tok + "' has no /length");
        const std::string what = tok.substr(0, slash);
        const int len = std::atoi(tok.c_str() + slash + 1);
        // Handled before the length check, because a bend is written with /0. The value goes out
        // as two seven-bit halves, low one first: 10240 gives 0 and 80. It uses up the pending
        // time but adds nothing to ticks.
        if (what.rfind("bend:", 0) == 0) {
          const int v = std::atoi(what.c_str() + 5);
          if (v < 0 || v > 16383) return fail("bend value 0-16383");
          vlq(p.events, p.pending);
          p.pending = 0;
          p.events.insert(p.events.end(), {static_cast<std::uint8_t>(0xE0 | status), static_cast<std::uint8_t>(v & 0x7F),
                                           static_cast<std::uint8_t>(v >> 7)});
          continue;
        }
        if (len < 1 || len > 256) return fail("'" + tok + "': length 1-256 sixteenths");
        const std::uint32_t dur = static_cast<std::uint32_t>(len) * kSixteenth;
        if (what == "r") {
          p.pending += dur;
        } else {
          const int n = note_number(what);
          if (n < 0) return fail("'" + what + "' is no note");
          vlq(p.events, p.pending);
          p.events.insert(p.events.end(), {static_cast<std::uint8_t>(0x90 | status), static_cast<std::uint8_t>(n),
                                           static_cast<std::uint8_t>(p.velocity)});
          // Released just before its length is up, so notes do not run together.
          vlq(p.events, dur - 2);
          p.events.insert(p.events.end(), {static_cast<std::uint8_t>(0x80 | status), static_cast<std::uint8_t>(n), 0});
          // Gives back the two ticks: a first note A3/4 is released at tick 94 and the next event
          // can start at 96.
          p.pending = 2;
        }
        p.ticks += dur;
      }
      parts.push_back(std::move(p));
    } else {
      return fail("unknown word '" + word + "'");
    }
  }
  if (parts.empty()) return fail("no part");
  std::uint32_t body = 0;
  for (const Part& p : parts) body = std::max(body, p.ticks);

  // Track 0: tempo, mode, bend range, timbres, then the length of the song.
  std::vector<std::uint8_t> conductor;
  // Fits the event's three bytes: the slowest tempo, 20, gives 3000000, and 120 gives 500000.
  const std::uint32_t us = 60000000u / static_cast<std::uint32_t>(tempo_bpm);
  vlq(conductor, 0);
  conductor.insert(conductor.end(), {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8),
                                     static_cast<std::uint8_t>(us)});
  sequencer_specific(conductor, 2, {static_cast<std::uint8_t>(percussive ? 1 : 0)});
  sequencer_specific(conductor, 3, {static_cast<std::uint8_t>(bend_range)});
  for (const auto& [ch, name] : voices) {
    std::vector<std::uint8_t> payload = {static_cast<std::uint8_t>(ch)};
    const Timbre& t = timbres().at(name);
    payload.insert(payload.end(), t.begin(), t.end());
    sequencer_specific(conductor, 1, payload);
  }
  // This delta belongs to the end event, so the conductor lasts for all the rounds and ends on the
  // same tick as the parts.
  vlq(conductor, body * static_cast<std::uint32_t>(repeat));
  conductor.insert(conductor.end(), {0xFF, 0x2F, 0x00});

  std::vector<std::uint8_t> smf;
  const auto tracks = static_cast<std::uint16_t>(parts.size() + 1);
  smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, static_cast<std::uint8_t>(tracks >> 8), static_cast<std::uint8_t>(tracks),
         0, kDivision};
  append_chunk(smf, conductor);
  for (const Part& p : parts) {
    std::vector<std::uint8_t> track;
    // Each round adds exactly body ticks. A part of one quarter note has ticks 96 and pending 2,
    // so with a body of 192 the gap is 98, and 94 + 98 fills the round. body is the maximum, so
    // body - p.ticks cannot wrap.
    for (int k = 0; k < repeat; ++k) {
      track.insert(track.end(), p.events.begin(), p.events.end());
      // The rest of the body after this part's last note, into the next round.
      const std::uint32_t gap = p.pending + (body - p.ticks);
      vlq(track, gap);
      // Between rounds an empty text event holds the time; after the last, the end.
      if (k + 1 < repeat) track.insert(track.end(), {0xFF, 0x01, 0x00});
    }
    // The last gap already stands as this event's delta, so none is written here.
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    append_chunk(smf, track);
  }
  return smf;
}

}  // namespace kit
