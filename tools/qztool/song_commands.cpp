// qztool song: info, render and compile. Info and render walk the song with
// the engine's own sequencer, so the tool says what the programs play.
#include <cstdio>
#include <cstdlib>

#include "host/session/output_host.h"
#include "engine/resource/pack.h"
#include "engine/sound/music.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/program_run.h"
#include "host/sinks/wav_file.h"
#include "pc/sound/mixer.h"
#include "tools/lib/score.h"
#include "tools/lib/song_walk.h"
#include "tools/qztool/commands.h"

namespace qz {

namespace {

// What info walks (within kWalkWallSeconds of the host's time) and render
// plays at most, of the song's time.
constexpr double kLongestSong = 3600;

// The meaning of args depends on the subcommand, so each one checks the count itself. seconds
// stays 0 when --seconds is not given; the option refuses 0, so the two cannot be confused.
struct SongArgs {
  std::vector<std::string> args;  // FILE, or PACK INDEX (then OUT for render)
  double seconds = 0;
  bool speaker = false;
  std::string opl = "nuked";
  int rate = 48000;
};

// The song named by FILE or by PACK INDEX, read as the engine reads it.
BlockPtr load_song(const std::vector<std::string>& where) {
  // One word is a file, two are a pack and an index. Callers must have made sure that there are
  // one or two.
  if (where.size() == 1) {
    BlockPtr b = load_song_file(where[0].c_str());
    if (!b) fail("cannot read " + where[0]);
    return b;
  }
  char* end = nullptr;
  const long index = std::strtol(where[1].c_str(), &end, 10);
  // The whole word must be a number: "3x" leaves end on the x and is refused. An empty word needs
  // its own test, because strtol gives 0 for it with nothing left over. A number too large for
  // long comes back as the largest long and fails the range.
  if (where[1].empty() || *end || index < 0 || index > 254) usage_error("not an entry index: " + where[1]);
  BlockPtr b = pack_load_entry(where[0].c_str(), static_cast<std::int16_t>(index));
  if (!b) fail(where[0] + ": no entry " + where[1]);
  return b;
}

// The name used in messages, such as "QZ.MUS entry 3".
std::string source_name(const std::vector<std::string>& where) {
  return where.size() == 1 ? where[0] : where[0] + " entry " + where[1];
}

// The walk of a song that the sequencer plays; fails on anything else.
SongWalk walk_or_fail(const Block& song, const std::string& name) {
  // The size is tested first, so that the four letters are there to compare.
  if (song.size() < 4 || song[0] != 'M' || song[1] != 'T' || song[2] != 'h' || song[3] != 'd') {
    fail(name + " is not a song (a Standard MIDI File begins with MThd)");
  }
  // Limited to kLongestSong, so a song that loops for ever still gives a result, one with ended
  // not set.
  SongWalk w = walk_song(song, kLongestSong);
  if (!w.playable) fail(name + ": the song has no track");
  // Callers can count on at least one note in the walk they get back.
  if (w.counts.note_ons == 0) fail(name + ": the song plays no note");
  return w;
}

void song_info(const SongArgs& a) {
  if (a.args.empty() || a.args.size() > 2) usage_error("song info takes FILE, or PACK INDEX");
  const std::string name = source_name(a.args);
  // The loaded block is freed at the end of this statement; only the walk's result is used
  // afterwards.
  const SongWalk w = walk_or_fail(*load_song(a.args), name);
  std::printf("format %d, %d track(s)", w.format, w.header_tracks);
  if (w.tracks < w.header_tracks) std::printf(" (the first %d play)", w.tracks);
  std::printf(", division %d%s\n", w.division,
              w.division == 0 ? " (none or time code: the BIOS rate)" : " ticks per quarter");
  if (w.divisors.empty()) {
    std::printf("rate            the BIOS rate, 18.2 ticks a second (no Set Tempo)\n");
  } else {
    // The PC's timer takes a divisor of 0 as 65536, so that is the number shown for it.
    std::printf("rate            %.1f ticks a second from its first Set Tempo (timer divisor %u)%s\n",
                ticks_per_second(w.divisors[0]), w.divisors[0] ? w.divisors[0] : 65536u,
                w.divisors.size() > 1 ? ", then changes" : "");
  }
  std::printf("events          %u, %u notes\n", w.counts.events, w.counts.note_ons);
  std::printf("FM data         %u timbre(s), %u mode change(s), %u bend range(s)\n", w.counts.timbres,
              w.counts.mode_changes, w.counts.bend_ranges);
  if (w.ended) {
    // The length counts from the first notes, not from the start: a walk of 61.0 s whose first
    // notes come at 0.5 s is a song of 60.5 s.
    std::printf("length          %u ticks, %.1f s (its first notes %.2f s after the start)\n", w.ticks,
                w.seconds - w.first_event, w.first_event);
  } else {
    std::printf("length          more than %.0f s: it had not come to its end when the walk stopped\n", w.seconds);
  }
}

// All checks of the words and the song come before the WAV file is opened, so a mistake there does
// not touch an existing OUT.wav.
void song_render(const SongArgs& a) {
  if (a.args.size() < 2 || a.args.size() > 3) usage_error("song render takes FILE OUT.wav, or PACK INDEX OUT.wav");
  if (!has_extension(a.args.back(), ".wav")) usage_error("song render writes a .wav file, not " + a.args.back());
  // Everything but the last word, which leaves the one or two that load_song needs.
  const std::vector<std::string> where(a.args.begin(), a.args.end() - 1);
  BlockPtr block = load_song(where);
  const auto kind = vpc::opl_kind_from_name(a.opl);
  if (!kind) usage_error("unknown --opl " + a.opl + " (nuked, mame, woody, ken or none)");
  // Must stay above start_song, which takes the block away.
  const SongWalk walk = walk_or_fail(*block, source_name(where));
  // Without --seconds a walk of 60 s renders 61.5 s, and one of 3599.5 s is cut to 3600.
  const double seconds = a.seconds > 0 ? a.seconds : std::min(walk.seconds + 1.5, kLongestSong);

  vpc::Machine machine(vpc::ClockMode::virtual_time);
  machine.set_opl_card(*kind != vpc::OplKind::none);
  auto opened = vpc::WavOutput::open(a.args.back(), a.rate);
  if (!opened) fail(opened.why());
  // audio_host gets only a bare pointer to this. Declared before audio_host and run, it is
  // destroyed after both.
  const std::unique_ptr<vpc::WavOutput> wav = std::move(*opened);
  machine.install_sound(std::make_unique<vpc::SoundMixer>(*kind, a.rate));
  vpc::OutputHost audio_host;
  audio_host.add_sink(wav.get());
  vpc::ProgramRun run(machine, &audio_host);

  music_running = 0;
  music_init();
  // Set after music_init so that --speaker has the last word on the device.
  if (a.speaker) music_fm = 0;
  start_song(std::move(block), 0);
  run_song(run, static_cast<vpc::Time>(seconds * vpc::kSecond), 0, [] { return true; });
  stop_song();
  music_off();
  // The machine hands over its remaining sound before the file is finished; the other way round
  // the end of the song would be missing.
  machine.finish_audio();
  // Finished by hand, not left to the destructor, so that a failure to complete the file reaches
  // the user as exit status 1.
  if (auto problem = wav->finish()) fail(*problem);
  // music_fm is read after the run, so the line names the device that was in use, not merely the
  // one asked for.
  std::printf("%s: %.1f s on the %s\n", a.args.back().c_str(), seconds, music_fm ? a.opl.c_str() : "PC speaker");
}

void song_compile(const SongArgs& a) {
  if (a.args.size() != 2) usage_error("song compile takes FILE.score OUT.mid");
  const auto text = read_whole_file(a.args[0]);
  if (!text) fail("cannot read " + a.args[0] + ": " + text.why());
  // Compiled in full before anything is written, so an error in the score leaves OUT.mid alone.
  const kit::ScoreResult r = kit::compile_score(std::string(text->begin(), text->end()));
  if (!r) fail(a.args[0] + " " + r.why());
  if (auto problem = write_whole_file(a.args[1], *r)) fail("cannot write " + a.args[1] + ": " + *problem);
}

}  // namespace

void add_song_commands(CLI::App& app) {
  auto* song_cmd = app.add_subcommand("song", "songs: Standard MIDI Files with FM timbres");
  song_cmd->require_subcommand(1);
  auto args = std::make_shared<SongArgs>();

  auto* info = song_cmd->add_subcommand(
      "info", "tracks, division, rate, events, timbres and length, as the engine's sequencer plays it");
  // All words go into one list, since CLI11 cannot tell FILE from PACK INDEX; song_info sorts them
  // out by their number.
  info->add_option("SOURCE", args->args, "FILE, or PACK INDEX")->required();
  info->callback([args] { song_info(*args); });

  auto* render = song_cmd->add_subcommand(
      "render", "play the song through the sequencer, timers and devices on the virtual clock into a WAV file");
  render->add_option("SOURCE", args->args, "FILE OUT.wav, or PACK INDEX OUT.wav")->required();
  render->add_option("--seconds", args->seconds, "how long, up to 3600 (default: the song's length and a little)")
      ->check(CLI::Validator(
          [](const std::string& text) {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            // An empty string tells CLI11 that the value is good. Written as "not in range" so
            // that nan is refused as well, since every comparison with it is false; "12x" fails on
            // the x left over, and an empty word reads as 0.
            return *end || !(v > 0 && v <= kLongestSong) ? "more than 0 and at most 3600 seconds, not " + text : "";
          },
          "SECONDS"));
  render->add_flag("--speaker", args->speaker, "play on the PC speaker instead of the FM chip");
  // Any word passes here; song_render looks the name up and reports an unknown one as a usage
  // error.
  render->add_option("--opl", args->opl, "nuked, mame, woody, ken or none");
  render->add_option("--audio-rate", args->rate, "frames a second (default 48000; 49716 is the chip's own)")
      ->check(CLI::Range(8000, 192000));
  render->callback([args] { song_render(*args); });

  auto* compile = song_cmd->add_subcommand("compile", "a score (the demo kit's song language) to a song");
  compile->add_option("FILES", args->args, "FILE.score OUT.mid")->required();
  compile->callback([args] { song_compile(*args); });
}

}  // namespace qz
