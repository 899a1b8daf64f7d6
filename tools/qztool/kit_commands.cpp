// qztool kit: lists and checks the data files of a folder the way the
// programs read them.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/resource/pack.h"
#include "engine/text/font.h"
#include "engine/video/pcx.h"
#include "tools/lib/pack_writer.h"
#include "tools/lib/smf_info.h"
#include "tools/qztool/commands.h"

namespace qz {

namespace {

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
  auto size_of = [&](const char* name) -> long long {
    vpc::DosFile f;
    return f.open(file(name)) ? f.length() : -1;
  };
  const long long pal = size_of("QZ.PAL"), fnt = size_of("QZ.FNT");
  report("QZ.PAL", pal >= 768, pal < 0 ? "missing (required)" : std::to_string(pal) + " bytes");
  report("QZ.FNT", fnt >= kFontFileBytes, fnt < 0 ? "missing (required)" : std::to_string(fnt) + " bytes");
  for (const char* pic : {"OPEN1.PCX", "SPACE.PCX", "DEMO02.PCX", "DEMO03.PCX", "SPACE02.PCX"}) {
    const ImagePtr img = load_pcx(file(pic).c_str());
    report(pic, img && image_width(*img) == 320 && image_height(*img) == 200,
           img ? std::to_string(image_width(*img)) + " x " + std::to_string(image_height(*img)) : "missing: a black page");
  }
  const std::string img_pack = file("DEMO.IMG"), mus_pack = file("QZ.MUS");
  for (int i = 0; i < 8; ++i) {
    const BlockPtr e = pack_load_entry(img_pack.c_str(), static_cast<std::int16_t>(i));
    report("DEMO.IMG " + std::to_string(i), e && describe_entry(*e).rfind("Image", 0) == 0,
           e ? describe_entry(*e) : "missing: not drawn");
  }
  for (int i = 10; i <= 14; ++i) {
    const BlockPtr e = pack_load_entry(mus_pack.c_str(), static_cast<std::int16_t>(i));
    const SmfInfo info = e ? read_smf_info(*e) : SmfInfo{};
    char what[96];
    std::snprintf(what, sizeof what, "%d tracks, %d notes, %.1f s, %d timbres", info.tracks, info.note_ons,
                  info.seconds, info.timbres);
    report("QZ.MUS " + std::to_string(i), info.ok, e ? (info.ok ? what : info.error) : "missing: silence");
  }
  vpc::DosFile cfg;
  std::string text = cfg.open(file("QZ.CFG")) ? cfg.read_text().substr(0, 20) : "";
  std::replace(text.begin(), text.end(), '\n', ' ');
  report("QZ.CFG", true, cfg.is_open() ? "\"" + text + "\"" : "missing: no music");
  return bad;
}

}  // namespace

void add_kit_commands(CLI::App& app) {
  auto* kit = app.add_subcommand("kit", "the data files of a folder, as the programs read them");
  kit->require_subcommand(1);
  auto args = std::make_shared<KitArgs>();
  auto* chk = kit->add_subcommand("check", "list every file with what it holds; exit 1 when one is not as it should be");
  chk->add_option("DIR", args->dir, "the folder (default: here)");
  chk->callback([args] {
    if (check(*args)) std::exit(1);
  });
}

}  // namespace qz
