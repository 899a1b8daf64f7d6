/*
 * Wraps AdPlug's emulator classes in one template, so that the mixer works through OplEmulator
 * alone and gets interleaved 16-bit stereo from each. make_opl_emulator picks the class and its
 * constructor arguments, and opl_output_gain gives the factor the mixer applies to that kind's
 * samples.
 */
#include "pc/sound/opl_emulator.h"

#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include <vector>

namespace vpc {

namespace {

// Nuked and Woody's emulators write stereo frames; MAME's and Ken's are
// run in mono (their stereo means a second chip) and the frames doubled.
template <typename Opl, bool kStereo>
class AdplugEmulator : public OplEmulator {
 public:
  template <typename... Args>
  explicit AdplugEmulator(Args... args) : opl_(args...) {
    opl_.init();
  }
  void write(std::uint8_t reg, std::uint8_t value) override { opl_.write(reg, value); }
  void render(std::int16_t* out, int frames) override {
    if (frames <= 0) return;
    if constexpr (kStereo) {
      opl_.update(out, frames);
    } else {
      mono_.resize(static_cast<std::size_t>(frames));
      opl_.update(mono_.data(), frames);
      // Each mono sample goes to both sides: 5, 7 becomes 5, 5, 7, 7.
      for (int i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = mono_[i];
    }
  }

 private:
  Opl opl_;
  std::vector<std::int16_t> mono_;
};

}  // namespace

std::optional<OplKind> opl_kind_from_name(std::string_view name) {
  // A new kind must be added to this list too, or its name is not found. The match is exact, case
  // included.
  for (OplKind k : {OplKind::nuked, OplKind::mame, OplKind::woody, OplKind::ken, OplKind::none}) {
    if (name == opl_kind_name(k)) return k;
  }
  return std::nullopt;
}

const char* opl_kind_name(OplKind kind) {
  switch (kind) {
    case OplKind::nuked: return "nuked";
    case OplKind::mame: return "mame";
    case OplKind::woody: return "woody";
    case OplKind::ken: return "ken";
    case OplKind::none: return "none";
  }
  return "none";
}

double opl_output_gain(OplKind kind) {
  switch (kind) {
    case OplKind::nuked: return 1.15;
    case OplKind::mame: return 1.15;
    case OplKind::woody: return 1.15;
    // A sample of 10000 becomes 5900 here and 11500 with the other emulators.
    case OplKind::ken: return 0.59;
    case OplKind::none: return 0;
  }
  return 0;
}

std::unique_ptr<OplEmulator> make_opl_emulator(OplKind kind, int rate) {
  switch (kind) {
    case OplKind::nuked: return std::make_unique<AdplugEmulator<CNemuopl, true>>(rate);
    // The flags after the rate ask for 16-bit samples and for stereo. The stereo flag must agree
    // with kStereo, or update would write two samples a frame into a buffer sized for one.
    case OplKind::mame: return std::make_unique<AdplugEmulator<CEmuopl, false>>(rate, true, false);
    case OplKind::woody: return std::make_unique<AdplugEmulator<CWemuopl, true>>(rate, true, true);
    case OplKind::ken: return std::make_unique<AdplugEmulator<CKemuopl, false>>(rate, true, false);
    case OplKind::none: return nullptr;
  }
  return nullptr;
}

}  // namespace vpc
