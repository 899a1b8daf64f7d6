// qztool kit: lists and checks the data files of a folder the way the
// programs read them.
#include <cstdio>
#include <filesystem>

#include "engine/resource/pack.h"
#include "engine/text/font.h"
#include "engine/video/pcx.h"
#include "flow/common/startup.h"
#include "tools/lib/pack_writer.h"
#include "tools/lib/song_walk.h"
#include "tools/qztool/commands.h"

namespace qz {

namespace {

// Checks a folder's palette, font, pictures, image pack, songs and sound settings, and prints one
// line for each item. Every result passes through the report lambda in check, which also counts
// the bad ones. The count goes back to the subcommand's callback, which turns it into the exit
// status. A bad item does not stop the run, so one call shows all the problems.
struct KitArgs {
  std::string dir = ".";
};

int check(const KitArgs& a) {
  int bad = 0;
  auto report = [&bad](const std::string& name, bool ok, const std::string& what) {
    std::printf("%-12s %-4s %s\n", name.c_str(), ok ? "ok" : "BAD", what.c_str());
    bad += !ok;
  };
  auto file = [&a](const char* name) { return (std::filesystem::path(a.dir) / name).string(); };
  // A file that cannot be opened gives -1, which keeps it apart from an empty one: both fail the
  // size tests below, but only -1 is reported as missing.
  auto size_of = [&](const char* name) -> long long {
    vpc::DosFile f;
    return f.open(file(name)) ? f.length() : -1;
  };
  const long long pal = size_of("QZ.PAL"), fnt = size_of("QZ.FNT");
  // A longer file passes too, as palette_option takes the first 768 bytes and ignores the rest.
  report("QZ.PAL", pal >= 768, pal < 0 ? "missing (required)" : std::to_string(pal) + " bytes");
  report("QZ.FNT", fnt >= kFontFileBytes, fnt < 0 ? "missing (required)" : std::to_string(fnt) + " bytes");
  for (const char* pic : {"OPEN1.PCX", "SPACE.PCX", "DEMO02.PCX", "DEMO03.PCX", "SPACE02.PCX"}) {
    const auto bytes = read_whole_file(file(pic));
    if (!bytes) {
      report(pic, false, "missing: a black page");
      continue;
    }
    // The reason text and the loaded size are separate tests, and both must pass. A decoding
    // problem is reported ahead of a wrong size.
    const std::string why = pcx_not_decodable(*bytes);
    const ImagePtr img = load_pcx(file(pic).c_str());
    const bool full = img && image_width(*img) == 320 && image_height(*img) == 200;
    const std::string size = img ? std::to_string(image_width(*img)) + " x " + std::to_string(image_height(*img)) : "";
    report(pic, why.empty() && full, !why.empty() ? "does not decode: " + why : full ? size : size + ", not 320 x 200");
  }
  const std::string img_pack = file("DEMO.IMG"), mus_pack = file("QZ.MUS");
  for (int i = 0; i < 8; ++i) {
    // Entries 0 to 7 must all be there and be described by a text that starts with "Image"; an
    // entry of another kind counts as bad although it loads.
    const BlockPtr e = pack_load_entry(img_pack.c_str(), static_cast<std::int16_t>(i));
    report("DEMO.IMG " + std::to_string(i), e && describe_entry(*e).rfind("Image", 0) == 0,
           e ? describe_entry(*e) : "missing: not drawn");
  }
  // Each song as the scenes play it: walked to its end by the sequencer.
  for (int i = 10; i <= 14; ++i) {
    const std::string name = "QZ.MUS " + std::to_string(i);
    const BlockPtr e = pack_load_entry(mus_pack.c_str(), static_cast<std::int16_t>(i));
    if (!e) {
      report(name, false, "missing: silence");
      continue;
    }
    const SongWalk w = walk_song(*e, 3600);
    char what[128];
    std::snprintf(what, sizeof what, "%d tracks, %u notes, %.1f s, %u timbres", w.tracks, w.counts.note_ons,
                  w.seconds, w.counts.timbres);
    std::string problem;
    // The first test that matches names the problem, so the order runs from the most basic fault
    // to the mildest. A file that is not MIDI at all is not also blamed for having no notes.
    if (!w.smf) problem = "not a Standard MIDI File (no MThd)";
    else if (!w.playable) problem = "no track to play: silence";
    else if (w.tracks < w.header_tracks) problem = "only the first 16 of its " + std::to_string(w.header_tracks) + " tracks play";
    else if (w.counts.note_ons == 0) problem = "plays no note: silence";
    else if (!w.ended) problem = "had not come to its end when the walk stopped (an hour of it, or a minute of yours)";
    report(name, problem.empty(), problem.empty() ? what : problem + " (" + what + ")");
  }
  // QZ.CFG: the settings a program takes from it.
  vpc::DosFile cfg;
  // The settings file is optional: neither branch reports it as bad, so it cannot change the exit
  // status.
  if (!cfg.open(file("QZ.CFG"))) {
    report("QZ.CFG", true, "missing: no music");
  } else {
    const SoundConfig c = parse_sound_config(cfg.read_text());
    std::string what = "music off";
    if (c.cfg_music) {
      what = "music on, volume " + std::to_string(c.cfg_volume) + " %" +
             (c.cfg_volume < 0 ? " (silent)" : c.cfg_volume > 100 ? " (louder than the notes' own velocities)" : "") +
             (c.cfg_fm ? ", on the FM chip (the speaker without one)" : ", on the PC speaker");
    }
    report("QZ.CFG", true, what);
  }
  return bad;
}

}  // namespace

void add_kit_commands(CLI::App& app) {
  auto* kit = app.add_subcommand("kit", "the data files of a folder, as the programs read them");
  kit->require_subcommand(1);
  auto args = std::make_shared<KitArgs>();
  auto* chk = kit->add_subcommand("check", "list every file with what it holds; exit 1 when one is not as it should be");
  chk->add_option("DIR", args->dir, "the folder (default: here)")->check(CLI::ExistingDirectory);
  chk->callback([args] {
    // Any number of bad items gives status 1; with none, control returns to main, which ends with
    // 0.
    if (check(*args)) std::exit(1);
  });
}

}  // namespace qz
