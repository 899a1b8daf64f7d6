// qztool song: info and render, on a song file or a song pack's entry.
#include <cstdio>
#include <cstdlib>

#include "engine/resource/pack.h"
#include "engine/sound/music.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/sound/audio_output.h"
#include "platform/sound/mixer.h"
#include "tools/lib/smf_info.h"
#include "tools/qztool/commands.h"

namespace qz {

namespace {

struct SongArgs {
  std::vector<std::string> args;  // FILE, or PACK INDEX (then OUT for render)
  double seconds = 0;
  bool speaker = false;
  std::string opl = "nuked";
  int rate = 48000;
};

// The song named by FILE or by PACK INDEX, read as the engine reads it.
BlockPtr load_song(const std::vector<std::string>& where) {
  if (where.size() == 1) {
    BlockPtr b = load_song_file(where[0].c_str());
    if (!b) fail("cannot read " + where[0]);
    return b;
  }
  char* end = nullptr;
  const long index = std::strtol(where[1].c_str(), &end, 10);
  if (*end || index < 0 || index > 254) fail("not an entry index: " + where[1]);
  BlockPtr b = pack_load_entry(where[0].c_str(), static_cast<std::int16_t>(index));
  if (!b) fail(where[0] + ": no entry " + where[1]);
  return b;
}

void song_info(const SongArgs& a) {
  if (a.args.empty() || a.args.size() > 2) fail("song info takes FILE, or PACK INDEX");
  const BlockPtr song_block = load_song(a.args);
  const SmfInfo i = read_smf_info(*song_block);
  if (!i.ok) fail(i.error);
  std::printf("format %d, %d track(s), division %d%s\n", i.format, i.tracks, i.division,
              (i.division & 0x8000) ? " (time code: plays at the BIOS rate)" : " ticks per quarter");
  if (i.tempos.empty()) {
    std::printf("tempo           none (one tick per BIOS timer tick, 18.2 a second)\n");
  } else {
    std::printf("tempo           %u us per quarter (%.1f bpm)%s\n", i.tempos[0], 60e6 / i.tempos[0],
                i.tempos.size() > 1 ? ", and changes" : "");
  }
  std::printf("events          %d, %d notes\n", i.events, i.note_ons);
  std::printf("FM data         %d timbre(s), %d mode change(s), %d bend range(s)\n", i.timbres, i.mode_changes,
              i.bend_ranges);
  std::printf("length          %u ticks, %.1f s\n", i.length_ticks, i.seconds);
}

void song_render(const SongArgs& a) {
  if (a.args.size() < 2 || a.args.size() > 3) fail("song render takes FILE OUT.wav, or PACK INDEX OUT.wav");
  const std::vector<std::string> where(a.args.begin(), a.args.end() - 1);
  BlockPtr block = load_song(where);
  const auto kind = vpc::opl_kind_from_name(a.opl);
  if (!kind) fail("unknown --opl " + a.opl);
  const SmfInfo info = read_smf_info(*block);
  double seconds = a.seconds > 0 ? a.seconds : (info.ok ? info.seconds + 1.5 : 60);
  seconds = std::min(seconds, 3600.0);

  vpc::Machine machine(vpc::ClockMode::virtual_time);
  vpc::Machine::set_current(&machine);
  machine.set_opl_card(*kind != vpc::OplKind::none);
  auto wav = vpc::WavOutput::open(a.args.back(), a.rate);
  if (!wav) fail("cannot write " + a.args.back());
  machine.sound = std::make_unique<vpc::SoundMixer>(*kind, a.rate);
  machine.audio = wav.get();

  music_init();
  if (a.speaker) music_fm = 0;
  if (!start_song(std::move(block), 0)) fail("the song has no track");
  const vpc::Time end = static_cast<vpc::Time>(seconds * vpc::kSecond);
  while (machine.now() < end) cpu_idle();
  stop_song();
  music_off();
  machine.finish_audio();
  wav->finish();
  std::printf("%s: %.1f s on the %s\n", a.args.back().c_str(), seconds,
              music_fm ? a.opl.c_str() : "PC speaker");
  vpc::Machine::set_current(nullptr);
}

}  // namespace

void add_song_commands(CLI::App& app) {
  auto* song_cmd = app.add_subcommand("song", "songs: Standard MIDI Files with FM timbres");
  song_cmd->require_subcommand(1);
  auto args = std::make_shared<SongArgs>();

  auto* info = song_cmd->add_subcommand("info", "format, tracks, division, tempo, events, timbres, length");
  info->add_option("SOURCE", args->args, "FILE, or PACK INDEX")->required();
  info->callback([args] { song_info(*args); });

  auto* render = song_cmd->add_subcommand(
      "render", "play the song through the sequencer, timers and devices on the virtual clock into a WAV file");
  render->add_option("SOURCE", args->args, "FILE OUT.wav, or PACK INDEX OUT.wav")->required();
  render->add_option("--seconds", args->seconds, "how long (default: the song's length and a little)");
  render->add_flag("--speaker", args->speaker, "play on the PC speaker instead of the FM chip");
  render->add_option("--opl", args->opl, "nuked, mame, woody, ken or none");
  render->add_option("--audio-rate", args->rate, "frames a second (default 48000; 49716 is the chip's own)")
      ->check(CLI::Range(8000, 192000));
  render->callback([args] { song_render(*args); });
}

}  // namespace qz
